// The recording (PALPIX_SIM_RECORD): its header, one row per servo step and the end
// line, the same file byte for byte from two processes that run the same frames under
// the frame clock and end through exit, a line of its own for steps lost when nobody
// drains it, and no end line where the process was cut short.
#include "DeviceTest.h"
#include "TestWindow.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

namespace simhaptics::test {
namespace {

constexpr char kHeader[] = "time_ms,stylus_x,stylus_y,stylus_z,proxy_x,proxy_y,proxy_z,"
                           "force_x,force_y,force_z,shape";
constexpr char kEndLine[] = "# end: the recording is whole";

struct Row {
    long long time;
    double values[9]; // stylus, proxy [view units], force [N]
    unsigned shape;
};

bool parseRow(const std::string &line, Row *row) {
    char end = 0;
    return std::sscanf(line.c_str(), "%lld,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%u%c", &row->time,
                       &row->values[0], &row->values[1], &row->values[2], &row->values[3],
                       &row->values[4], &row->values[5], &row->values[6], &row->values[7],
                       &row->values[8], &row->shape, &end) == 11;
}

class RecordingTest : public DeviceTest {
protected:
    // In a child process: the frames with the recording in `record`, then exit.
    void runAndExit(const std::string &record, const std::function<void()> &beforeLastFrame = {}) {
        Settings settings;
        settings.recordFile = record;
        replayAndExit(settings, beforeLastFrame);
    }
};

TEST_F(RecordingTest, TwoFrameClockRunsWriteTheSameRowForEveryStep) {
    const std::string text =
        sameFileFromTwoRuns("record.csv", [this](const std::string &file) { runAndExit(file); });
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 2u + kReplayFrames * kReplayFrameSteps)
        << "a header, a row a step and the end line";
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines.back(), kEndLine);
    bool touched = false;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        Row row{};
        ASSERT_TRUE(parseRow(lines[i], &row));
        EXPECT_EQ(row.time, static_cast<long long>(i)) << "one row a 1 ms step, in order";
        const double force = std::hypot(row.values[6], row.values[7], row.values[8]);
        EXPECT_LE(force, 3.0 + 1e-6);
        if (row.shape == 0) {
            EXPECT_EQ(force, 0.0) << "free: no force";
            for (int k = 0; k < 3; ++k) EXPECT_EQ(row.values[3 + k], row.values[k]);
        } else {
            touched = true;
            EXPECT_EQ(row.shape, 1u);
            EXPECT_NEAR(std::hypot(row.values[3], row.values[4], row.values[5]), 0.5, 0.01)
                << "the proxy on the sphere";
        }
    }
    EXPECT_TRUE(touched);
}

TEST_F(RecordingTest, StepsThatFoundTheRingFullAreCountedOnALineOfTheirOwn) {
    // The stylus's x tells how many steps the servo thread has run: 1 view unit in 10 s.
    constexpr double kStepsPerUnit = 10000;
    constexpr long kStarvedSteps = 3000; // the ring holds 2048
    constexpr auto kHangGuard = std::chrono::seconds(30);
    Settings settings; // the real-time clock
    settings.pathFile = writeFile("clock.path", "0 0 0 0.9\n10000 1 0 0.9\n");
    settings.recordFile = pathInTemp("starved.csv");
    ASSERT_TRUE(open(settings));
    const auto start = std::chrono::steady_clock::now();
    for (HLdouble stylus[3] = {0, 0, 0}; stylus[0] * kStepsPerUnit < kStarvedSteps;) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, kHangGuard);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // no frame: no drain
        hlGetDoublev(HL_DEVICE_POSITION, stylus);
    }
    frame(drawSphere);
    shutdown();

    const std::vector<std::string> lines = linesOf(readFile(settings.recordFile));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines.back(), kEndLine);
    long long expected = 1, lost = 0, lostLines = 0;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        unsigned long long count = 0;
        char rest[128] = "";
        if (std::sscanf(lines[i].c_str(), "# %llu %127[^\n]", &count, rest) == 2) {
            EXPECT_STREQ(rest, "steps lost here: the recording was not drained in time");
            expected += static_cast<long long>(count);
            lost += static_cast<long long>(count);
            ++lostLines;
            continue;
        }
        Row row{};
        ASSERT_TRUE(parseRow(lines[i], &row));
        EXPECT_EQ(row.time, expected) << "rows and lost steps add up";
        expected = row.time + 1;
    }
    EXPECT_EQ(lostLines, 1);
    EXPECT_GE(lost, kStarvedSteps - 2048);
}

TEST_F(RecordingTest, OnlyARecordingTheDeviceFinishedEndsWithTheEndLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // each run a fresh process
    const struct {
        const char *name;
        void (*end)(); // before the last frame; none: the run ends through exit
        std::function<bool(int)> ended;
        std::size_t rows;
        bool whole;
    } cases[] = {
        {"ended through exit", nullptr, ::testing::ExitedWithCode(EXIT_SUCCESS),
         kReplayFrames * kReplayFrameSteps, true},
        {"ended without the exit handlers, as at the X server's end",
         [] { std::_Exit(EXIT_SUCCESS); }, ::testing::ExitedWithCode(EXIT_SUCCESS),
         (kReplayFrames - 1) * kReplayFrameSteps, false},
        {"killed", [] { std::raise(SIGKILL); }, ::testing::KilledBySignal(SIGKILL),
         (kReplayFrames - 1) * kReplayFrameSteps, false},
    };
    // Every run first: a child runs this test again up to its own run.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(runAndExit(pathInTemp(c.name), c.end), c.ended, "^$");
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = linesOf(readFile(pathInTemp(c.name)));
        ASSERT_EQ(lines.size(), 1 + c.rows + (c.whole ? 1 : 0));
        EXPECT_EQ(lines.back() == kEndLine, c.whole) << lines.back();
        Row row{};
        EXPECT_TRUE(parseRow(lines[c.rows], &row)) << "whole rows up to the end";
        EXPECT_EQ(row.time, static_cast<long long>(c.rows));
    }
}

} // namespace
} // namespace simhaptics::test
