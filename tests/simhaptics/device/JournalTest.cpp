// The journal: its lines for a start, a frame and an event, and the same file byte for
// byte from two processes that run the same frames under the frame clock.
#include "DeviceTest.h"

#include <gmock/gmock.h>

namespace simhaptics::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

class JournalTest : public DeviceTest {
protected:
    // In a child process: the frames with the journal in `journal`, then exit.
    void runAndExit(const std::string &journal) {
        Settings settings;
        settings.traceFile = journal;
        replayAndExit(settings, [] { // pressed on the sphere: the contact, as a client reads it
            HLdouble value[3];
            hlGetDoublev(HL_PROXY_POSITION, value);
            hlGetDoublev(HL_DEVICE_FORCE, value);
        });
    }
};

TEST_F(JournalTest, TwoFrameClockRunsWriteTheSameJournalOfEveryCall) {
    const std::string text =
        sameFileFromTwoRuns("journal", [this](const std::string &file) { runAndExit(file); });
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GT(lines.size(), 20u);
    const std::vector<std::string> start(lines.begin(), lines.begin() + 20);
    EXPECT_THAT(start,
                ::testing::ElementsAre(
                    "hdInitDevice HD_DEFAULT_DEVICE = 1", "hdGetError = HD_SUCCESS",
                    "hlCreateContext 1 = 1", "hlMakeCurrent 1", "hlGenShapes 1 = 1",
                    "hlMatrixMode HL_TOUCHWORKSPACE", "hlLoadIdentity", "hlOrtho -1 1 -1 1 -1 1",
                    "hlAddEventCallback HL_EVENT_TOUCH HL_OBJECT_ANY HL_CLIENT_THREAD",
                    "hlAddEventCallback HL_EVENT_UNTOUCH HL_OBJECT_ANY HL_CLIENT_THREAD",
                    "hlAddEventCallback HL_EVENT_MOTION HL_OBJECT_ANY HL_CLIENT_THREAD",
                    "hlBeginFrame", "hlBeginShape HL_SHAPE_DEPTH_BUFFER 1", "hlEndShape",
                    // The sphere's top around the stylus over its middle: its pixel, and each side
                    // the way it goes down in the next frame's steps (3 pixels) and the margin,
                    // all of it covered; the region is column, row, columns, rows.
                    MatchesRegex("surface 1 1\\.000000 0\\.4[0-9]+ 0\\.49[0-9]+ 91 91 19 19"),
                    "hlEndFrame", "hlCheckEvents", "event HL_EVENT_MOTION HL_OBJECT_ANY",
                    StartsWith("hlGetDoublev HL_DEVICE_POSITION = 0.000000 0.000000 0.8"),
                    "hlBeginFrame"));
    const auto touch = std::find(lines.begin(), lines.end(), "event HL_EVENT_TOUCH 1");
    ASSERT_NE(touch, lines.end());
    EXPECT_THAT(*(touch + 1),
                StartsWith("hlGetDoublev HL_DEVICE_POSITION = 0.000000 0.000000 0.49"));
    EXPECT_EQ(lines.back(), "hlCheckEvents") << "the last frame's last call, kept through exit";
    const auto proxy = std::find_if(lines.begin(), lines.end(), [](const std::string &line) {
        return line.rfind("hlGetDoublev HL_PROXY_POSITION = ", 0) == 0;
    });
    ASSERT_NE(proxy, lines.end());
    EXPECT_THAT(*(proxy + 1), StartsWith("hlGetDoublev HL_DEVICE_FORCE = "));
    EXPECT_NE(*(proxy + 1), "hlGetDoublev HL_DEVICE_FORCE = 0.000000 0.000000 0.000000")
        << "pressed: a force";
    EXPECT_THAT(text, Not(HasSubstr("0x")));
}

} // namespace
} // namespace simhaptics::test
