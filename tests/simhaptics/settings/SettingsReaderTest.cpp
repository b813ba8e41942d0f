// The PALPIX_SIM_* settings: what each accepted value means, the one line a value that
// is not understood gives (short, on one line), the warning for a name that is no
// setting, and the refusal of two settings that name one file.
#include "settings/SettingsReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

namespace simhaptics {
namespace {

// The variables' values, in the table's order; nullptr for one unset.
GivenSettings variables(const char *device, const char *clock, const char *stylus, const char *path,
                        const char *trace, const char *record, const char *capture = nullptr) {
    // Only the values are filled in. The tables expect messages that quote PALPIX_SIM_ names, so a
    // default GivenSettings has to carry those names already.
    GivenSettings given;
    // The values are matched to settings by position alone. They share one type, so a setting
    // inserted in the middle would shift the later ones without a compile error. The capture comes
    // last and defaults to unset, so cases about other settings can leave it out.
    given.values = {device, clock, stylus, path, trace, record, capture};
    return given;
}

// The tail of the clock's error line. It starts at the colon because each case puts its own
// "NAME=value" in front, with either a variable's or a property's name.
constexpr char kClockError[] = ": expected \"realtime\" or \"frame:MS\" with MS a whole number "
                               "of 1 ms steps from 1 to 60000";

// Unset and empty both give the defaults. The frame clock is tested on both sides of each limit: 1
// and 60000 are read, 0 and 60001 refused. The value of twenty nines is too large for 64 bits, so
// it must be refused and not wrapped into the range.
TEST(SettingsReaderTest, ReadsEachSettingAndNamesAValueNotUnderstood) {
    // A frameSteps of 0 stands for a clock that is not frame-driven, whether by default or by
    // "realtime". In rows with read false, absent and frameSteps are fillers that are not
    // compared.
    const struct {
        const char *device, *clock, *path, *trace, *record;
        bool read;
        bool absent;
        int frameSteps;
        std::string error;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, true, false, 0, ""},
        {"", "", "", "", "", true, false, 0, ""},
        {"absent", nullptr, nullptr, nullptr, nullptr, true, true, 0, ""},
        {"present", "realtime", nullptr, nullptr, nullptr, true, false, 0, ""},
        {nullptr, "frame:1", "p.txt", "j.txt", "r.csv", true, false, 1, ""},
        {nullptr, "frame:60000", nullptr, nullptr, nullptr, true, false, 60000, ""},
        {"gone", nullptr, nullptr, nullptr, nullptr, false, false, 0,
         "palpix-sim: PALPIX_SIM_DEVICE=gone: expected \"absent\" or \"present\""},
        {nullptr, "frame:0", nullptr, nullptr, nullptr, false, false, 0,
         std::string("palpix-sim: PALPIX_SIM_CLOCK=frame:0") + kClockError},
        {nullptr, "frame:60001", nullptr, nullptr, nullptr, false, false, 0,
         std::string("palpix-sim: PALPIX_SIM_CLOCK=frame:60001") + kClockError},
        {nullptr, "frame:-4", nullptr, nullptr, nullptr, false, false, 0,
         std::string("palpix-sim: PALPIX_SIM_CLOCK=frame:-4") + kClockError},
        {nullptr, "frame:4ms", nullptr, nullptr, nullptr, false, false, 0,
         std::string("palpix-sim: PALPIX_SIM_CLOCK=frame:4ms") + kClockError},
        {nullptr, "frame:", nullptr, nullptr, nullptr, false, false, 0,
         std::string("palpix-sim: PALPIX_SIM_CLOCK=frame:") + kClockError},
        {nullptr, "Frame:4", nullptr, nullptr, nullptr, false, false, 0,
         std::string("palpix-sim: PALPIX_SIM_CLOCK=Frame:4") + kClockError},
        {nullptr, "frame:99999999999999999999", nullptr, nullptr, nullptr, false, false, 0,
         std::string("palpix-sim: PALPIX_SIM_CLOCK=frame:99999999999999999999") + kClockError},
    };
    for (const auto &c : cases) {
        // The "(unset)" text tells a variable that is not set from one set to an empty string when
        // a row fails.
        SCOPED_TRACE(::testing::Message() << "device " << (c.device ? c.device : "(unset)")
                                          << ", clock " << (c.clock ? c.clock : "(unset)"));
        // Made anew for each row, so that a value read for one row cannot satisfy the next.
        Settings settings;
        std::string error;
        // An assertion, not an expectation: if the outcome is wrong, the fields checked below mean
        // nothing, and the test ends at this row.
        ASSERT_EQ(readSettings(variables(c.device, c.clock, nullptr, c.path, c.trace, c.record),
                               &settings, &error),
                  c.read);
        // Compared for accepted rows too, where the expected text is empty: a successful read
        // leaves no message behind.
        EXPECT_EQ(error, c.error);
        if (!c.read) continue;
        EXPECT_EQ(settings.deviceAbsent, c.absent);
        EXPECT_EQ(settings.frameClockSteps, c.frameSteps);
        // An unset file setting must come out as an empty string, the same as one set to "". The
        // null pointer is replaced first because it cannot be compared as text.
        EXPECT_EQ(settings.pathFile, c.path ? c.path : "");
        EXPECT_EQ(settings.traceFile, c.trace ? c.trace : "");
        EXPECT_EQ(settings.recordFile, c.record ? c.record : "");
    }
}

// A path given together with the pointer stylus is refused, and the line blames the path, not the
// stylus. An empty path counts as not given, so it goes with the pointer. The words are
// case-sensitive: "Pointer" is refused.
TEST(SettingsReaderTest, TheStylusFollowsAPathOrThePointerButNotBoth) {
    using Stylus = Settings::Stylus;
    const struct {
        const char *stylus, *path;
        bool read;
        Stylus expected;
        std::string error;
    } cases[] = {
        {nullptr, nullptr, true, Stylus::Path, ""},
        {"", nullptr, true, Stylus::Path, ""},
        {"path", "p.txt", true, Stylus::Path, ""},
        {"pointer", nullptr, true, Stylus::Pointer, ""},
        {"pointer", "", true, Stylus::Pointer, ""},
        {"mouse", nullptr, false, Stylus::Path,
         "palpix-sim: PALPIX_SIM_STYLUS=mouse: expected \"path\" or \"pointer\""},
        {"Pointer", nullptr, false, Stylus::Path,
         "palpix-sim: PALPIX_SIM_STYLUS=Pointer: expected \"path\" or \"pointer\""},
        {"pointer", "p.txt", false, Stylus::Path,
         "palpix-sim: PALPIX_SIM_PATH=p.txt: a path is for PALPIX_SIM_STYLUS=path; the pointer "
         "stylus follows the mouse"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "stylus " << (c.stylus ? c.stylus : "(unset)")
                                          << ", path " << (c.path ? c.path : "(unset)"));
        Settings settings;
        std::string error;
        // The other settings stay unset, so an error can only come from the stylus, the path or
        // the two together.
        ASSERT_EQ(readSettings(variables(nullptr, nullptr, c.stylus, c.path, nullptr, nullptr),
                               &settings, &error),
                  c.read);
        EXPECT_EQ(error, c.error);
        // For a refused row the expected stylus is a filler, so it is compared only after a
        // successful read.
        if (c.read) {
            EXPECT_EQ(settings.stylus, c.expected);
        }
    }
}

// Unset, empty and "region" all mean the region; only "viewport" selects the whole viewport, and
// its spelling is case-sensitive.
TEST(SettingsReaderTest, TheCaptureReadsTheRegionOrTheWholeViewport) {
    const struct {
        const char *capture;
        bool read;
        bool wholeViewport;
        const char *error;
    } cases[] = {
        {nullptr, true, false, ""},
        {"", true, false, ""},
        {"region", true, false, ""},
        {"viewport", true, true, ""},
        {"whole", false, false,
         "palpix-sim: PALPIX_SIM_CAPTURE=whole: expected \"region\" or \"viewport\""},
        {"Viewport", false, false,
         "palpix-sim: PALPIX_SIM_CAPTURE=Viewport: expected \"region\" or \"viewport\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capture ? c.capture : "(unset)");
        Settings settings;
        settings.wholeViewport = !c.wholeViewport; // each value sets it, either way
        std::string error;
        ASSERT_EQ(
            readSettings(variables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c.capture),
                         &settings, &error),
            c.read);
        EXPECT_EQ(error, c.error);
        if (c.read) {
            // In the unset row the flag went in as true and must come out false, which a reader
            // that merely skipped unset values would fail.
            EXPECT_EQ(settings.wholeViewport, c.wholeViewport);
        }
    }
}

// A line break in the value is shown as a backslash and an n, so the message stays on one line.
// The 100000-byte value is cut to its first 100 and last 80 characters with "..." between, 183
// characters in place of 100000, followed by its full size.
TEST(SettingsReaderTest, AValueIsQuotedShortAndOnOneLine) {
    // Has to outlive the table, whose second row points into this string's buffer.
    const std::string huge(100000, 'x');
    const struct {
        const char *clock;
        std::string error;
    } cases[] = {
        {"frame:1\nrealtime",
         std::string("palpix-sim: PALPIX_SIM_CLOCK=frame:1\\nrealtime") + kClockError},
        {huge.c_str(), "palpix-sim: PALPIX_SIM_CLOCK=" + std::string(100, 'x') + "..." +
                           std::string(80, 'x') + " (100000 bytes)" + kClockError},
    };
    for (const auto &c : cases) {
        Settings settings;
        std::string error;
        // The first row begins like the valid "frame:1", so this also shows that the value is
        // matched to its end and not just up to the line break.
        EXPECT_FALSE(readSettings(variables(nullptr, c.clock, nullptr, nullptr, nullptr, nullptr),
                                  &settings, &error));
        EXPECT_EQ(error, c.error);
    }
}

// Only names that begin with PALPIX_SIM_ are judged, so PALPIX_HAPTICS passes without a word,
// while the bare prefix PALPIX_SIM_ is reported. Names are case-sensitive, and a known name with
// an empty value is still known. At most three unknown names are spelled out: five give three
// names "and 2 more".
TEST(SettingsReaderTest, ANameThatIsNoSettingIsOneWarningNamingTheSettings) {
    // The warning lists the settings in the same order as the values in variables(), so a new
    // setting changes this text as well.
    const std::string known = "the settings are PALPIX_SIM_DEVICE, PALPIX_SIM_CLOCK, "
                              "PALPIX_SIM_STYLUS, PALPIX_SIM_PATH, PALPIX_SIM_TRACE, "
                              "PALPIX_SIM_RECORD and PALPIX_SIM_CAPTURE";
    const struct {
        std::vector<const char *> environment;
        std::string warning;
    } cases[] = {
        {{"HOME=/root", "PALPIX_SIM_CLOCK=frame:5", "PALPIX_HAPTICS=sim"}, ""},
        {{"PALPIX_SIM_DEVICE=", "PALPIX_SIM_CLOCK=", "PALPIX_SIM_STYLUS=", "PALPIX_SIM_PATH=",
          "PALPIX_SIM_TRACE=", "PALPIX_SIM_RECORD=", "PALPIX_SIM_CAPTURE=viewport"},
         ""},
        {{"PATH=/bin", "PALPIX_SIM_CLOK=frame:5"},
         "palpix-sim: PALPIX_SIM_CLOK: not a setting of the simulated device, ignored; " + known},
        {{"PALPIX_SIM_clock=frame:5", "PALPIX_SIM_TRACE=j", "PALPIX_SIM_=1"},
         "palpix-sim: PALPIX_SIM_clock, PALPIX_SIM_: not settings of the simulated device, "
         "ignored; " +
             known},
        {{"PALPIX_SIM_A=1", "PALPIX_SIM_B=2", "PALPIX_SIM_C\n=3", "PALPIX_SIM_D=4",
          "PALPIX_SIM_E=5"},
         "palpix-sim: PALPIX_SIM_A, PALPIX_SIM_B, PALPIX_SIM_C\\n and 2 more: not settings of "
         "the simulated device, ignored; " +
             known},
    };
    for (const auto &c : cases) {
        // Copied because the table is const and the list still needs its terminator.
        std::vector<const char *> environment = c.environment;
        // unknownSettings gets a bare pointer with no count, so the list must end in a null
        // pointer, as the process environment does.
        environment.push_back(nullptr);
        EXPECT_EQ(unknownSettings(environment.data()), c.warning);
    }
}

// A property that is present wins even when it is empty: "frame:5" in the variable with an empty
// clock property gives 0 steps, the default. A bad property is refused and does not fall back to a
// good variable. Each message names the source that supplied the value, so one line can hold a
// variable's name and a property's.
TEST(SettingsReaderTest, AHostSettingWinsOverItsVariableAndLinesNameItAsGiven) {
    const struct {
        const char *name;
        // Set in the real process environment while the row runs, unlike the host values, which
        // are passed as an argument.
        std::vector<std::pair<const char *, const char *>> environment;
        HostValues host;
        bool read;
        int frameSteps;
        bool pointer;
        std::string error;
    } cases[] = {
        {"the variable alone", {{"PALPIX_SIM_CLOCK", "frame:5"}}, {}, true, 5, false, ""},
        {"the property over the variable",
         {{"PALPIX_SIM_CLOCK", "frame:5"}},
         {{"palpix.sim.clock", "frame:7"}},
         true,
         7,
         false,
         ""},
        {"an empty property: the default, over the variable",
         {{"PALPIX_SIM_CLOCK", "frame:5"}},
         {{"palpix.sim.clock", ""}},
         true,
         0,
         false,
         ""},
        {"a property for another setting leaves the variable",
         {{"PALPIX_SIM_CLOCK", "frame:5"}},
         {{"palpix.sim.stylus", "pointer"}},
         true,
         5,
         true,
         ""},
        {"a bad property, though the variable is good",
         {{"PALPIX_SIM_CLOCK", "frame:5"}},
         {{"palpix.sim.clock", "fast"}},
         false,
         0,
         false,
         std::string("palpix-sim: palpix.sim.clock=fast") + kClockError},
        {"a bad variable, the property not given",
         {{"PALPIX_SIM_DEVICE", "gone"}},
         {{"palpix.sim.clock", "frame:2"}},
         false,
         0,
         false,
         "palpix-sim: PALPIX_SIM_DEVICE=gone: expected \"absent\" or \"present\""},
        {"a bad capture property",
         {},
         {{"palpix.sim.capture", "whole"}},
         false,
         0,
         false,
         "palpix-sim: palpix.sim.capture=whole: expected \"region\" or \"viewport\""},
        {"a path variable against a pointer property, each named as given",
         {{"PALPIX_SIM_PATH", "p.txt"}},
         {{"palpix.sim.stylus", "pointer"}},
         false,
         0,
         false,
         "palpix-sim: PALPIX_SIM_PATH=p.txt: a path is for palpix.sim.stylus=path; the pointer "
         "stylus follows the mouse"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // givenSettings receives only the host's values and finds the variables in the environment
        // itself, so they must be set before it is called. The final 1 overwrites a value that is
        // already there.
        for (const auto &[name, value] : c.environment) setenv(name, value, 1);
        Settings settings;
        std::string error;
        // An expectation, not an assertion: returning early from here would skip the unsetenv
        // below and leave the row's variables set for later tests.
        EXPECT_EQ(readSettings(givenSettings(c.host), &settings, &error), c.read);
        EXPECT_EQ(error, c.error);
        if (c.read) {
            EXPECT_EQ(settings.frameClockSteps, c.frameSteps);
            // Compared as a yes or no, so rows that do not mention the stylus also check that it
            // stays on the path.
            EXPECT_EQ(settings.stylus == Settings::Stylus::Pointer, c.pointer);
        }
        // Clears the row's variables, or a "frame:5" left over would be read by the next row as
        // its own.
        for (const auto &variable : c.environment) unsetenv(variable.first);
    }
}

// A variable's name given as a host name is unknown too: PALPIX_SIM_CLOCK is reported here. Names
// appear in the order given, not sorted, as "palpix.sim.CLOCK" before "PALPIX_SIM_CLOCK" shows.
// Four unknown names give three "and 1 more".
TEST(SettingsReaderTest, AHostNameThatIsNoSettingIsOneWarningNamingTheProperties) {
    const std::string known = "the settings are palpix.sim.device, palpix.sim.clock, "
                              "palpix.sim.stylus, palpix.sim.path, palpix.sim.trace, "
                              "palpix.sim.record and palpix.sim.capture";
    const struct {
        HostValues host;
        std::string warning;
    } cases[] = {
        {{}, ""},
        {{{"palpix.sim.device", "absent"}, {"palpix.sim.capture", ""}}, ""},
        {{{"palpix.sim.clok", "frame:5"}},
         "palpix-sim: palpix.sim.clok: not a setting of the simulated device, ignored; " + known},
        {{{"palpix.sim.CLOCK", "frame:5"}, {"palpix.sim.trace", "j"}, {"PALPIX_SIM_CLOCK", "x"}},
         "palpix-sim: palpix.sim.CLOCK, PALPIX_SIM_CLOCK: not settings of the simulated device, "
         "ignored; " +
             known},
        {{{"palpix.sim.a", "1"},
          {"palpix.sim.b", "2"},
          {"palpix.sim.c\n", "3"},
          {"palpix.sim.d", "4"}},
         "palpix-sim: palpix.sim.a, palpix.sim.b, palpix.sim.c\\n and 1 more: not settings of the "
         "simulated device, ignored; " +
             known},
    };
    for (const auto &c : cases) EXPECT_EQ(unknownHostSettings(c.host), c.warning);
}

// Builds a new folder for each test in which one file can be reached by several names: symbolic
// and hard links, a linked folder, and links whose target does not exist. The tests only name
// these files in settings and must leave them as they were.
class SettingFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("simhaptics-settingfiles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "sub");
        // The temporary stream closes at the end of the statement, so the 8 bytes are in the file
        // before the links are made and its size is checked.
        std::ofstream(in("path.txt")) << "0 0 0 0\n";
        // Has the same content as path.txt, so a check that compared contents instead of files
        // would wrongly refuse the pair.
        std::ofstream(in("other.txt")) << "0 0 0 0\n";
        std::filesystem::create_symlink(in("path.txt"), in("link.txt"));
        // A hard link is a second name with no target to follow, so resolving names cannot show
        // that the two are one file; the file's identity must be compared.
        std::filesystem::create_hard_link(in("path.txt"), in("hard.txt"));
        std::filesystem::create_directory_symlink(folder / "sub", folder / "sublink");
        // Links to files not made yet: by a relative name, and through a second link.
        std::filesystem::create_symlink("target.csv", in("dangling.csv"));
        // Two steps from the file: chain.csv leads to dangling.csv, which leads to target.csv.
        std::filesystem::create_symlink(in("dangling.csv"), in("chain.csv"));
        // A relative target counts from the folder that holds the link, so sub/up.csv means
        // new.csv in the test folder, whatever the current directory is.
        std::filesystem::create_symlink("../new.csv", in("sub/up.csv"));
    }
    // Symbolic links are removed themselves and not followed.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Joins the names without resolving anything, so "sub/../out.csv" and the links reach the
    // check exactly as written.
    std::string in(const std::string &name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

// The refusal opens with the later setting and names the earlier one as the file's holder, in the
// order path, trace, record. Files that do not exist yet must be matched too, by where their names
// lead once links and ".." are followed. The same character device given twice is accepted.
TEST_F(SettingFilesTest, TwoSettingsNamingOneFileAreRefused) {
    // Relative to the current directory, because that is where a relative name in a setting is
    // looked up.
    const std::string relative =
        std::filesystem::relative(in("path.txt"), std::filesystem::current_path()).string();
    const std::string sameAs = "; give each setting a file of its own";
    const struct {
        const char *name;
        std::string path, trace, record;
        std::string error;
    } cases[] = {
        {"all different", in("path.txt"), in("journal"), in("record.csv"), ""},
        {"none set", "", "", "", ""},
        {"two other files", in("path.txt"), in("other.txt"), "", ""},
        {"the journal over the path file", in("path.txt"), in("path.txt"), "",
         "palpix-sim: PALPIX_SIM_TRACE=" + in("path.txt") +
             ": the same file as PALPIX_SIM_PATH=" + in("path.txt") + sameAs},
        {"the recording over the path file, by a relative name", in("path.txt"), "", relative,
         "palpix-sim: PALPIX_SIM_RECORD=" + relative +
             ": the same file as PALPIX_SIM_PATH=" + in("path.txt") + sameAs},
        {"through a symbolic link", in("link.txt"), in("path.txt"), "",
         "palpix-sim: PALPIX_SIM_TRACE=" + in("path.txt") +
             ": the same file as PALPIX_SIM_PATH=" + in("link.txt") + sameAs},
        {"through a hard link", in("hard.txt"), "", in("path.txt"),
         "palpix-sim: PALPIX_SIM_RECORD=" + in("path.txt") +
             ": the same file as PALPIX_SIM_PATH=" + in("hard.txt") + sameAs},
        {"journal and recording, a file not made yet", "", in("out.csv"), in("sub/../out.csv"),
         "palpix-sim: PALPIX_SIM_RECORD=" + in("sub/../out.csv") +
             ": the same file as PALPIX_SIM_TRACE=" + in("out.csv") + sameAs},
        {"not made yet, through a linked folder", "", in("sub/new.csv"), in("sublink/new.csv"),
         "palpix-sim: PALPIX_SIM_RECORD=" + in("sublink/new.csv") +
             ": the same file as PALPIX_SIM_TRACE=" + in("sub/new.csv") + sameAs},
        {"not made yet, two names", "", in("a.csv"), in("b.csv"), ""},
        {"a link to a file not made yet, and that file", "", in("target.csv"), in("dangling.csv"),
         "palpix-sim: PALPIX_SIM_RECORD=" + in("dangling.csv") +
             ": the same file as PALPIX_SIM_TRACE=" + in("target.csv") + sameAs},
        {"through two links to a file not made yet", "", in("chain.csv"), in("target.csv"),
         "palpix-sim: PALPIX_SIM_RECORD=" + in("target.csv") +
             ": the same file as PALPIX_SIM_TRACE=" + in("chain.csv") + sameAs},
        {"a link in a folder, up to a file not made yet", "", in("sub/up.csv"), in("new.csv"),
         "palpix-sim: PALPIX_SIM_RECORD=" + in("new.csv") +
             ": the same file as PALPIX_SIM_TRACE=" + in("sub/up.csv") + sameAs},
        {"a link to a file not made yet, and another file", "", in("dangling.csv"), in("a.csv"),
         ""},
        {"a character device twice", "", "/dev/null", "/dev/null", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        // The fields are filled directly, without readSettings, so only the comparison of files is
        // under test.
        settings.pathFile = c.path;
        settings.traceFile = c.trace;
        settings.recordFile = c.record;
        std::string error;
        // An empty expected error doubles as the expected success, so the table needs no separate
        // flag.
        EXPECT_EQ(checkFilesDistinct(settings, &error), c.error.empty());
        EXPECT_EQ(error, c.error);
    }
    // The check must tell whether two names match without opening either for writing, since that
    // would create the file or empty it.
    EXPECT_FALSE(std::filesystem::exists(in("out.csv"))) << "nothing made, nothing emptied";
    EXPECT_FALSE(std::filesystem::exists(in("target.csv"))) << "nothing made through a link";
    // Still the four digits, three spaces and line break written in SetUp, although several rows
    // named this file as the journal or the recording.
    EXPECT_EQ(std::filesystem::file_size(in("path.txt")), 8u);
}

TEST_F(SettingFilesTest, TheRefusalNamesEachSettingAsItWasGiven) {
    Settings settings;
    settings.traceFile = in("target.csv");
    settings.recordFile = in("dangling.csv");
    // A copy of the default names, in which only the recording's is replaced, as if the host had
    // given that one setting.
    SettingNames names = variableNames();
    // Taken by reference so that the assignment changes the table itself. The comparison goes
    // through string_view because comparing the bare pointers would compare addresses, not text.
    for (const char *&name : names)
        if (std::string_view(name) == "PALPIX_SIM_RECORD") name = "palpix.sim.record";
    std::string error;
    // The names are an optional last argument; without them, as in the test above, the messages
    // use the PALPIX_SIM_ names.
    EXPECT_FALSE(checkFilesDistinct(settings, &error, names));
    EXPECT_EQ(error, "palpix-sim: palpix.sim.record=" + in("dangling.csv") +
                         ": the same file as PALPIX_SIM_TRACE=" + in("target.csv") +
                         "; give each setting a file of its own");
}

} // namespace
} // namespace simhaptics
