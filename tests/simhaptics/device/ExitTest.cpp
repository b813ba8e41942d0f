// The haptics library may end the process with exit at any moment, also from inside an
// event callback: with the servo thread running, that ends cleanly, silently, with the
// status given and the journal complete; and with the journal and the recording in FIFOs
// that nobody reads, with the status given and a line for each saying what was lost.
#include "DeviceTest.h"
#include "TestWindow.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace simhaptics::test {
namespace {

using ::testing::ExitedWithCode;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

constexpr int kFramesBeforeExit = 20;
constexpr int kStatus = 255;                        // exit(-1)
constexpr auto kDeadline = std::chrono::seconds(8); // the path's strokes, all of them
// Enough to write far more than a pipe holds into each: over 100 KiB of recording, and
// of journal some 600 bytes a frame.
constexpr auto kUnreadRun = std::chrono::milliseconds(1500);
constexpr int kUnreadFrames = 300;
constexpr int kReadsPerFrame = 10;

void exitAtOnce(HLenum, HLuint, HLenum, HLcache *, void *) {
    HLdouble position[3];
    hlGetDoublev(HL_DEVICE_POSITION, position);
    std::exit(-1);
}

class ExitTest : public DeviceTest {
protected:
    void openRealTime(const std::string &journal, const std::string &recording = "") {
        Settings settings; // the real-time clock
        settings.pathFile = writeFile("strokes.path", repeatedStrokes());
        settings.traceFile = journal;
        settings.recordFile = recording;
        if (!open(settings)) std::_Exit(EXIT_FAILURE);
    }

    // A FIFO whose reader, this process, keeps it open and never reads.
    std::string unreadFifo(const std::string &name) {
        const std::string fifo = pathInTemp(name);
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        readers.push_back(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        EXPECT_GE(readers.back(), 0);
        return fifo;
    }

    void TearDown() override {
        for (const int reader : readers) ::close(reader);
        DeviceTest::TearDown();
    }

    std::vector<int> readers;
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

TEST_F(ExitTest, ExitWithOutputsNobodyReadsEndsWithTheStatusAndSaysWhatWasLost) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string journal = unreadFifo("journal.fifo");
    const std::string recording = unreadFifo("record.fifo");
    EXPECT_EXIT(
        {
            openRealTime(journal, recording);
            // Each frame writes; none may wait for the reader.
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0;
                 i < kUnreadFrames || std::chrono::steady_clock::now() - start < kUnreadRun; ++i) {
                frame(drawSphere);
                HLdouble position[3];
                for (int read = 0; read < kReadsPerFrame; ++read)
                    hlGetDoublev(HL_DEVICE_POSITION, position);
            }
            std::exit(-1);
        },
        ExitedWithCode(kStatus),
        MatchesRegex("palpix-sim: " + recording +
                     ": [0-9]+ lines of the recording were not written: nobody read them in "
                     "time\npalpix-sim: " +
                     journal +
                     ": [0-9]+ lines of the journal were not written: nobody read them in "
                     "time\n"));
}

} // namespace
} // namespace simhaptics::test
