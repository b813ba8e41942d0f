/*
 * Turns what the host and the environment give into one Settings value, and words the one-line
 * messages for what does not fit. A table row per setting holds its two names and its parser, and
 * the arrays of names and values follow the table's order. givenSettings picks the source of each
 * value, readSettings runs the parsers over the result, and checkFilesDistinct compares the files
 * a filled Settings names. The checks for unknown names stand apart from that path: they look at
 * names alone and return a warning text instead of failing.
 */
#include "settings/SettingsReader.h"

#include "outputs/QuotedValue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace simhaptics {

namespace {

constexpr char kFramePrefix[] = "frame:";
constexpr long kMostFrameSteps = 60000; // [1 ms steps] a minute of device time a frame

constexpr char kVariablePrefix[] = "PALPIX_SIM_";
constexpr std::size_t kMostUnknownNamed = 3; // the rest only counted, so the line stays short
constexpr int kMostLinks = 40;               // followed in a row, as the kernel does

// Positions in kSettings, used to pick a name out of a SettingNames; a row moved or inserted there
// must move here too, or messages name the wrong setting.
enum Index : std::size_t { kDevice, kClock, kStylus, kPath, kTrace, kRecord, kCapture };

// Reads a value that is set into `read`; false when it is not understood, with what
// it should be in `expected`. `names`: the settings as they were given, for a value
// that does not go with another setting's.
using Parser = bool (*)(const char *value, const SettingNames &names, Settings *read,
                        std::string *expected);

// One row of the table. readSettings calls `parse` only for a value that is neither null nor
// empty, so the parsers do not check for either.
struct SettingEntry {
    const char *variable;
    const char *property;
    Parser parse;
};

bool parseDevice(const char *value, const SettingNames &, Settings *read, std::string *expected) {
    read->deviceAbsent = std::strcmp(value, "absent") == 0;
    if (read->deviceAbsent || std::strcmp(value, "present") == 0) return true;
    *expected = "expected \"absent\" or \"present\"";
    return false;
}

// "frame:MS" with MS a whole number from 1 to kMostFrameSteps.
bool parseFrameClock(const char *value, int *steps) {
    // sizeof counts the terminating null, hence the 1 taken off: six characters are compared.
    const std::size_t prefix = sizeof kFramePrefix - 1;
    if (std::strncmp(value, kFramePrefix, prefix) != 0) return false;
    const char *digits = value + prefix;
    // strtol would itself skip leading blanks and take a sign, so "frame: 5" and "frame:+5" are
    // turned away here.
    if (*digits < '0' || *digits > '9') return false;
    // strtol sets errno on overflow but does not clear it on success; a value left from an earlier
    // call would look like a failure.
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(digits, &end, 10);
    // "frame:16" gives 16; "frame:16ms" stops at the "m", and "frame:0" and "frame:60001" are out
    // of range. The upper bound also keeps the cast to int exact.
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > kMostFrameSteps) return false;
    *steps = static_cast<int>(parsed);
    return true;
}

// "realtime" stores nothing: frameClockSteps keeps its default 0, which means the real-time clock.
bool parseClock(const char *value, const SettingNames &, Settings *read, std::string *expected) {
    if (std::strcmp(value, "realtime") == 0 || parseFrameClock(value, &read->frameClockSteps))
        return true;
    *expected = "expected \"realtime\" or \"frame:MS\" with MS a whole number of 1 ms steps "
                "from 1 to " +
                std::to_string(kMostFrameSteps);
    return false;
}

bool parseStylus(const char *value, const SettingNames &, Settings *read, std::string *expected) {
    if (std::strcmp(value, "pointer") == 0) {
        read->stylus = Settings::Stylus::Pointer;
        return true;
    }
    if (std::strcmp(value, "path") == 0) return true;
    *expected = "expected \"path\" or \"pointer\"";
    return false;
}

bool parsePath(const char *value, const SettingNames &names, Settings *read,
               std::string *expected) {
    // Relies on the stylus having been parsed into the same `read` already, which the table's
    // order ensures.
    if (read->stylus == Settings::Stylus::Pointer) {
        // Said rather than ignored: the user meant one of the two.
        *expected = std::string("a path is for ") + names[kStylus] +
                    "=path; the pointer stylus follows the mouse";
        return false;
    }
    read->pathFile = value;
    return true;
}

bool parseTrace(const char *value, const SettingNames &, Settings *read, std::string *) {
    read->traceFile = value;
    return true;
}

bool parseRecord(const char *value, const SettingNames &, Settings *read, std::string *) {
    read->recordFile = value;
    return true;
}

bool parseCapture(const char *value, const SettingNames &, Settings *read, std::string *expected) {
    read->wholeViewport = std::strcmp(value, "viewport") == 0;
    if (read->wholeViewport || std::strcmp(value, "region") == 0) return true;
    *expected = "expected \"region\" or \"viewport\"";
    return false;
}

// In the order they are read (a path after the stylus it is for) and listed.
constexpr SettingEntry kSettings[kSettingCount] = {
    {"PALPIX_SIM_DEVICE", "palpix.sim.device", parseDevice},
    {"PALPIX_SIM_CLOCK", "palpix.sim.clock", parseClock},
    {"PALPIX_SIM_STYLUS", "palpix.sim.stylus", parseStylus},
    {"PALPIX_SIM_PATH", "palpix.sim.path", parsePath},
    {"PALPIX_SIM_TRACE", "palpix.sim.trace", parseTrace},
    {"PALPIX_SIM_RECORD", "palpix.sim.record", parseRecord},
    {"PALPIX_SIM_CAPTURE", "palpix.sim.capture", parseCapture},
};

template <const char *SettingEntry::*Name> SettingNames namesOf() {
    SettingNames names{};
    for (std::size_t i = 0; i < kSettingCount; ++i) names[i] = kSettings[i].*Name;
    return names;
}

// An empty value counts as not set, so its parser is skipped and the default stays.
bool isSet(const char *value) { return value != nullptr && value[0] != '\0'; }

// "palpix-sim: NAME=VALUE: ", the value on one line and short.
std::string settingPrefix(const char *name, std::string_view value) {
    return std::string("palpix-sim: ") + name + "=" + quotedValue(value) + ": ";
}

bool isOneOf(std::string_view name, const SettingNames &names) {
    for (const char *known : names)
        if (name == known) return true;
    return false;
}

// Names the first few of `unknown`, counts the rest, and lists `known`.
class UnknownLine {
public:
    void add(std::string_view name) {
        // Counts before it tests, so names past the third still raise the total: five unknown
        // names show three and "and 2 more".
        if (++unknown > kMostUnknownNamed) return;
        if (!named.empty()) named += ", ";
        named += quotedValue(name);
    }

    std::string line(const SettingNames &known) const {
        if (unknown == 0) return "";
        std::string text = "palpix-sim: " + named;
        if (unknown > kMostUnknownNamed)
            text += " and " + std::to_string(unknown - kMostUnknownNamed) + " more";
        text += unknown == 1 ? ": not a setting" : ": not settings";
        text += " of the simulated device, ignored; the settings are ";
        for (std::size_t i = 0; i < known.size(); ++i) {
            if (i > 0) text += i + 1 == known.size() ? " and " : ", ";
            text += known[i];
        }
        return text;
    }

private:
    std::string named;
    std::size_t unknown = 0;
};

// `file` made absolute, with the links on its way and at its end followed as far as
// they lead, also to a file not made yet: where opening it for writing puts the file.
std::filesystem::path followedPath(const std::string &file) {
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::path at = fs::absolute(file, failed).lexically_normal();
    // The bound ends the walk when links lead in a circle; the path reached by then is the result.
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        // The folders as far as they exist, their links followed (the root always does).
        fs::path folder = fs::weakly_canonical(at.parent_path(), failed);
        if (failed) folder = at.parent_path();
        // Only the last name is still unresolved now, so the test below concerns the file itself
        // and not a folder on its way.
        at = folder / at.filename();
        if (!fs::is_symlink(fs::symlink_status(at, failed))) break;
        const fs::path target = fs::read_symlink(at, failed);
        if (failed) break;
        // A relative target counts from the link's own folder, not the working directory: /tmp/a
        // linking to "b" leads to /tmp/b.
        at = (target.is_absolute() ? target : folder / target).lexically_normal();
    }
    return at;
}

// Where a file is: its device and inode when it exists, else its followed path.
struct FileIdentity {
    // `device`, `inode` and `characterDevice` are filled only when `exists` is true, `resolved`
    // only when it is false.
    bool exists = false;
    bool characterDevice = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved;

    bool sameAs(const FileIdentity &other) const {
        if (exists != other.exists) return false;
        if (exists) return device == other.device && inode == other.inode && !characterDevice;
        return resolved == other.resolved;
    }
};

FileIdentity identify(const std::string &file) {
    FileIdentity identity;
    struct stat about {};
    // stat follows links, so a link and its target get the same identity. When it fails for
    // whatever reason, the path is compared instead.
    if (::stat(file.c_str(), &about) == 0) {
        identity.exists = true;
        identity.characterDevice = S_ISCHR(about.st_mode);
        identity.device = about.st_dev;
        identity.inode = about.st_ino;
        return identity;
    }
    identity.resolved = followedPath(file).string();
    return identity;
}

} // namespace

const SettingNames &variableNames() {
    static const SettingNames names = namesOf<&SettingEntry::variable>();
    return names;
}

const SettingNames &propertyNames() {
    static const SettingNames names = namesOf<&SettingEntry::property>();
    return names;
}

// The values point into the environment and into `host`, so `host` must outlive the result
// unchanged. A property given twice takes its last value, as the search does not stop at the
// first. An empty host value still displaces the variable: PALPIX_SIM_CLOCK=frame:16 with an empty
// palpix.sim.clock runs in real time.
GivenSettings givenSettings(const HostValues &host) {
    GivenSettings given;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        given.values[i] = std::getenv(kSettings[i].variable);
        for (const auto &[name, value] : host) {
            if (name != kSettings[i].property) continue;
            given.names[i] = kSettings[i].property;
            given.values[i] = value.c_str();
        }
    }
    return given;
}

bool readSettings(const GivenSettings &given, Settings *settings, std::string *error) {
    // Parsed into a local copy, so the caller's settings stay untouched when a later value is
    // refused.
    Settings read;
    std::string expected;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const char *value = given.values[i];
        if (!isSet(value) || kSettings[i].parse(value, given.names, &read, &expected)) continue;
        *error = settingPrefix(given.names[i], value) + expected;
        return false;
    }
    *settings = read;
    return true;
}

std::string unknownSettings(const char *const *environment) {
    UnknownLine unknown;
    for (const char *const *entry = environment; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (variable.rfind(kVariablePrefix, 0) != 0) continue;
        // Without a "=" find returns npos, and the whole entry is taken as the name.
        const std::string_view name = variable.substr(0, variable.find('='));
        if (!isOneOf(name, variableNames())) unknown.add(name);
    }
    return unknown.line(variableNames());
}

std::string unknownSettingsInEnvironment() { return unknownSettings(environ); }

// Has no prefix filter, unlike the environment's check: each host name that is not a known
// property is reported.
std::string unknownHostSettings(const HostValues &host) {
    UnknownLine unknown;
    for (const auto &given : host)
        if (!isOneOf(given.first, propertyNames())) unknown.add(given.first);
    return unknown.line(propertyNames());
}

bool checkFilesDistinct(const Settings &settings, std::string *error, const SettingNames &names) {
    const struct {
        const char *name;
        const std::string &file;
    } files[] = {{names[kPath], settings.pathFile},
                 {names[kTrace], settings.traceFile},
                 {names[kRecord], settings.recordFile}};
    FileIdentity identities[std::size(files)];
    for (std::size_t i = 0; i < std::size(files); ++i)
        if (!files[i].file.empty()) identities[i] = identify(files[i].file);
    for (std::size_t later = 1; later < std::size(files); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            // Unnamed files must be passed over before comparing: their identities are left at the
            // defaults, and two of those would count as the same file.
            if (files[later].file.empty() || files[earlier].file.empty() ||
                !identities[later].sameAs(identities[earlier]))
                continue;
            *error = settingPrefix(files[later].name, files[later].file) + "the same file as " +
                     files[earlier].name + "=" + quotedValue(files[earlier].file) +
                     "; give each setting a file of its own";
            return false;
        }
    }
    return true;
}

} // namespace simhaptics
