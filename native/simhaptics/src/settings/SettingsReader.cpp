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

constexpr char kSettingPrefix[] = "PALPIX_SIM_";
constexpr const char *kSettingNames[] = {
    "PALPIX_SIM_DEVICE", "PALPIX_SIM_CLOCK",  "PALPIX_SIM_STYLUS", "PALPIX_SIM_PATH",
    "PALPIX_SIM_TRACE",  "PALPIX_SIM_RECORD", "PALPIX_SIM_CAPTURE"};
constexpr std::size_t kMostUnknownNamed = 3; // the rest only counted, so the line stays short

bool isSet(const char *value) { return value != nullptr && value[0] != '\0'; }

// "palpix-sim: NAME=VALUE: ", the value on one line and short.
std::string settingPrefix(const char *name, std::string_view value) {
    return std::string("palpix-sim: ") + name + "=" + quotedValue(value) + ": ";
}

// "frame:MS" with MS a whole number from 1 to kMostFrameSteps.
bool parseFrameClock(const char *value, int *steps) {
    const std::size_t prefix = sizeof kFramePrefix - 1;
    if (std::strncmp(value, kFramePrefix, prefix) != 0) return false;
    const char *digits = value + prefix;
    if (*digits < '0' || *digits > '9') return false;
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(digits, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > kMostFrameSteps) return false;
    *steps = static_cast<int>(parsed);
    return true;
}

bool isSettingName(std::string_view name) {
    for (const char *known : kSettingNames)
        if (name == known) return true;
    return false;
}

// Where a file is: its device and inode when it exists, else its resolved path.
struct FileIdentity {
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
    if (::stat(file.c_str(), &about) == 0) {
        identity.exists = true;
        identity.characterDevice = S_ISCHR(about.st_mode);
        identity.device = about.st_dev;
        identity.inode = about.st_ino;
        return identity;
    }
    // Made absolute first: the root always exists, so the links of every folder on the
    // way that exists are followed.
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(file, failed);
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, failed);
    if (failed) resolved = absolute.lexically_normal();
    identity.resolved = resolved.string();
    return identity;
}

} // namespace

bool readSettings(const char *device, const char *clock, const char *stylus, const char *path,
                  const char *trace, const char *record, Settings *settings, std::string *error) {
    Settings read;
    if (isSet(device)) {
        if (std::strcmp(device, "absent") == 0) {
            read.deviceAbsent = true;
        } else if (std::strcmp(device, "present") != 0) {
            *error =
                settingPrefix("PALPIX_SIM_DEVICE", device) + "expected \"absent\" or \"present\"";
            return false;
        }
    }
    if (isSet(clock) && std::strcmp(clock, "realtime") != 0 &&
        !parseFrameClock(clock, &read.frameClockSteps)) {
        *error = settingPrefix("PALPIX_SIM_CLOCK", clock) +
                 "expected \"realtime\" or \"frame:MS\" with MS a whole number of 1 ms steps "
                 "from 1 to " +
                 std::to_string(kMostFrameSteps);
        return false;
    }
    if (isSet(stylus)) {
        if (std::strcmp(stylus, "pointer") == 0) {
            read.stylus = Settings::Stylus::Pointer;
        } else if (std::strcmp(stylus, "path") != 0) {
            *error =
                settingPrefix("PALPIX_SIM_STYLUS", stylus) + "expected \"path\" or \"pointer\"";
            return false;
        }
    }
    if (isSet(path) && read.stylus == Settings::Stylus::Pointer) {
        // Said rather than ignored: the user meant one of the two.
        *error = settingPrefix("PALPIX_SIM_PATH", path) +
                 "a path is for PALPIX_SIM_STYLUS=path; the pointer stylus follows the mouse";
        return false;
    }
    if (isSet(path)) read.pathFile = path;
    if (isSet(trace)) read.traceFile = trace;
    if (isSet(record)) read.recordFile = record;
    *settings = read;
    return true;
}

bool readCapture(const char *capture, Settings *settings, std::string *error) {
    if (!isSet(capture) || std::strcmp(capture, "region") == 0) {
        settings->wholeViewport = false;
    } else if (std::strcmp(capture, "viewport") == 0) {
        settings->wholeViewport = true;
    } else {
        *error =
            settingPrefix("PALPIX_SIM_CAPTURE", capture) + "expected \"region\" or \"viewport\"";
        return false;
    }
    return true;
}

bool readSettingsFromEnvironment(Settings *settings, std::string *error) {
    Settings read;
    if (!readSettings(std::getenv("PALPIX_SIM_DEVICE"), std::getenv("PALPIX_SIM_CLOCK"),
                      std::getenv("PALPIX_SIM_STYLUS"), std::getenv("PALPIX_SIM_PATH"),
                      std::getenv("PALPIX_SIM_TRACE"), std::getenv("PALPIX_SIM_RECORD"), &read,
                      error) ||
        !readCapture(std::getenv("PALPIX_SIM_CAPTURE"), &read, error))
        return false;
    *settings = read;
    return true;
}

std::string unknownSettings(const char *const *environment) {
    std::string named;
    std::size_t unknown = 0;
    for (const char *const *entry = environment; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (variable.rfind(kSettingPrefix, 0) != 0) continue;
        const std::string_view name = variable.substr(0, variable.find('='));
        if (isSettingName(name)) continue;
        if (++unknown > kMostUnknownNamed) continue;
        if (!named.empty()) named += ", ";
        named += quotedValue(name);
    }
    if (unknown == 0) return "";
    if (unknown > kMostUnknownNamed)
        named += " and " + std::to_string(unknown - kMostUnknownNamed) + " more";
    std::string known;
    for (std::size_t i = 0; i < std::size(kSettingNames); ++i) {
        if (i > 0) known += i + 1 == std::size(kSettingNames) ? " and " : ", ";
        known += kSettingNames[i];
    }
    return "palpix-sim: " + named + (unknown == 1 ? ": not a setting" : ": not settings") +
           " of the simulated device, ignored; the settings are " + known;
}

std::string unknownSettingsInEnvironment() { return unknownSettings(environ); }

bool checkFilesDistinct(const Settings &settings, std::string *error) {
    const struct {
        const char *name;
        const std::string &file;
    } files[] = {{"PALPIX_SIM_PATH", settings.pathFile},
                 {"PALPIX_SIM_TRACE", settings.traceFile},
                 {"PALPIX_SIM_RECORD", settings.recordFile}};
    FileIdentity identities[std::size(files)];
    for (std::size_t i = 0; i < std::size(files); ++i)
        if (!files[i].file.empty()) identities[i] = identify(files[i].file);
    for (std::size_t later = 1; later < std::size(files); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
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
