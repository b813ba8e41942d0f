// The PALPIX_SIM_* settings: what each accepted value means, and the one line a value
// that is not understood gives.
#include "client/SettingsReader.h"

#include <gtest/gtest.h>

namespace simhaptics {
namespace {

// Feeds setting values as plain strings to readSettings and readCapture, so no environment
// variable has to be set. Tables pair each input with the expected return value, the Settings
// fields and the exact error text. Each row starts with a new Settings and an empty error, so
// nothing carries over from the row before, and a row that is read must leave the error empty.
// Where a value is refused, only the return value and the message are checked, not the fields.
constexpr char kClockError[] = ": expected \"realtime\" or \"frame:MS\" with MS a whole number "
                               "of 1 ms steps from 1 to 60000";

// Null and the empty string must read alike, as a setting not given. Words are matched by case, so
// "Frame:4" is refused though "frame:4" has the right form.
TEST(SettingsReaderTest, ReadsEachSettingAndNamesAValueNotUnderstood) {
    const struct {
        const char *device, *clock, *path, *trace, *record;
        bool read;
        bool absent;
        // 0 stands for the realtime clock, which is why "frame:0" can't be accepted as a step
        // count. The rows sit on both sides of the limits: 1 and 60000 are read, 0 and 60001
        // refused. The 20-digit value is too large for a 64-bit integer and must be refused, not
        // wrapped into range.
        int frameSteps;
        // A std::string, since the clock rows join their own value with the shared kClockError.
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
        SCOPED_TRACE(::testing::Message() << "device " << (c.device ? c.device : "(unset)")
                                          << ", clock " << (c.clock ? c.clock : "(unset)"));
        Settings settings;
        std::string error;
        // An ASSERT, because the checks below rely on c.read telling what readSettings really
        // returned; a mismatch ends the test at that row.
        ASSERT_EQ(
            readSettings(c.device, c.clock, nullptr, c.path, c.trace, c.record, &settings, &error),
            c.read);
        EXPECT_EQ(error, c.error);
        if (!c.read) continue;
        EXPECT_EQ(settings.deviceAbsent, c.absent);
        EXPECT_EQ(settings.frameClockSteps, c.frameSteps);
        // A null pointer can't be compared with a std::string, so a file not given is expected as
        // an empty name.
        EXPECT_EQ(settings.pathFile, c.path ? c.path : "");
        EXPECT_EQ(settings.traceFile, c.trace ? c.trace : "");
        EXPECT_EQ(settings.recordFile, c.record ? c.record : "");
    }
}

// The stylus and path settings are checked together: "pointer" with an empty path is read, but
// with "p.txt" it is refused, and the message then names PALPIX_SIM_PATH, not the stylus setting.
// With neither given, the stylus follows a path.
TEST(SettingsReaderTest, TheStylusFollowsAPathOrThePointerButNotBoth) {
    using Stylus = Settings::Stylus;
    const struct {
        const char *stylus, *path;
        bool read;
        // Only compared in rows that are read; the refused rows hold Stylus::Path as a filler.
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
        ASSERT_EQ(
            readSettings(nullptr, nullptr, c.stylus, c.path, nullptr, nullptr, &settings, &error),
            c.read);
        EXPECT_EQ(error, c.error);
        if (c.read) {
            EXPECT_EQ(settings.stylus, c.expected);
        }
    }
}

// Null and "" must write false just as "region" does, not leave the field alone: the flag starts
// out opposite to the expected value, so a reader that skipped it would fail the row.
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
        ASSERT_EQ(readCapture(c.capture, &settings, &error), c.read);
        EXPECT_EQ(error, c.error);
        if (c.read) {
            EXPECT_EQ(settings.wholeViewport, c.wholeViewport);
        }
    }
}

} // namespace
} // namespace simhaptics
