// The haptics library may end the process with exit at any moment, also from inside an
// event callback: with the servo thread running, that ends cleanly, silently, with the
// status given and the journal complete.
#include "DeviceTest.h"
#include "TestWindow.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace simhaptics::test {
namespace {

using ::testing::ExitedWithCode;
using ::testing::StartsWith;

constexpr int kFramesBeforeExit = 20;
constexpr int kStatus = 255;                        // exit(-1)
constexpr auto kDeadline = std::chrono::seconds(8); // the path's strokes, all of them

void exitAtOnce(HLenum, HLuint, HLenum, HLcache *, void *) {
    HLdouble position[3];
    hlGetDoublev(HL_DEVICE_POSITION, position);
    std::exit(-1);
}

class ExitTest : public DeviceTest {
protected:
    void openRealTime(const std::string &journal) {
        Settings settings; // the real-time clock
        settings.pathFile = writeFile("strokes.path", repeatedStrokes());
        settings.traceFile = journal;
        if (!open(settings)) std::_Exit(EXIT_FAILURE);
    }
};

TEST_F(ExitTest, ExitWhileTheServoThreadRunsEndsCleanlyWithTheStatusGiven) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string betweenFrames = pathInTemp("between.journal");
    EXPECT_EXIT(
        {
            openRealTime(betweenFrames);
            for (int i = 0; i < kFramesBeforeExit; ++i) frame(drawSphere);
            HLdouble position[3];
            hlGetDoublev(HL_DEVICE_POSITION, position);
            std::exit(-1);
        },
        ExitedWithCode(kStatus), "^$");
    const std::string inCallback = pathInTemp("callback.journal");
    EXPECT_EXIT(
        {
            openRealTime(inCallback);
            hlAddEventCallback(HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD, exitAtOnce,
                               nullptr);
            // Until the touch's callback ends the process.
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < kDeadline) frame(drawSphere);
            std::fprintf(stderr, "no touch within %d s\n", static_cast<int>(kDeadline.count()));
            std::_Exit(EXIT_FAILURE);
        },
        ExitedWithCode(kStatus), "^$");

    for (const std::string &journal : {betweenFrames, inCallback}) {
        SCOPED_TRACE(journal);
        const std::string text = readFile(journal);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');
        const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
        EXPECT_THAT(last, StartsWith("hlGetDoublev HL_DEVICE_POSITION = "));
    }
}

} // namespace
} // namespace simhaptics::test
