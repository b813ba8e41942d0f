// The driver on a real VM and a real GLUT window: the start-up handshake, the frame
// loop and the dispose request. A successful start never returns and a dispose ends
// the process, so each scenario runs in a death-test child whose standard output is
// the timeline; the test reads it, and the simulator's journal, once the child is gone.
#include "ChildScenario.h"
#include "ScenarioFiles.h"
#include "Timeline.h"
#include "TracedFrames.h"
#include "TracedScene.h"
#include "XWindows.h"

#include "JvmTestMain.h"
#include "bridge/Driver.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace palpix::test {
namespace {

using ::testing::ExitedWithCode;

constexpr int kWidth = 160;         // [px] the window size init is given
constexpr int kHeight = 120;        // [px]
constexpr int kResizedWidth = 200;  // [px] what the window is resized to
constexpr int kResizedHeight = 100; // [px]
constexpr char kDisposedLine[] = "Haptic device disposed";
constexpr int kClosingFrame = 3;              // the frame that asks the window to close
constexpr double kSphereCoverage = M_PI / 16; // of the view, by a sphere of radius 0.5
constexpr double kSquareCoverage = 0.25;      // by the 1 x 1 square
constexpr double kCoverageTolerance = 0.02;   // pixel edges at 160 x 120
constexpr int kClosedSessions = 3;            // sessions a host's close ends, in one process
constexpr int kGoesOnStatus = 7;              // how the child ends itself after its sessions
constexpr int kRacedSessions = 3;             // sessions whose end meets the manager's close

// The journal's surface coverages, one per frame in which a shape was specified.
std::vector<double> surfaceCoverages(const std::string &journalPath) {
    std::vector<double> coverages;
    for (const std::string &line : Timeline(journalPath).starting("surface ")) {
        std::istringstream words(line);
        std::string word, shape;
        double coverage = 0;
        words >> word >> shape >> coverage;
        coverages.push_back(coverage);
    }
    return coverages;
}

// Starts a traced scene through startDriver; returns only after a failed start.
void startTraced(jobject host) { startDriver(jniEnv(), host, kWidth, kHeight, TracedScene::make); }

TEST(DriverStart, FailedStartReportsStopAndReturnsThenASecondInitStarts) {
    const ScenarioFiles out("failed-start");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(false, "");
            const jobject failing = makeHost("awaitInit");
            startTraced(failing);
            joinHost(failing);
            std::printf("init returned, GLUT initialised: %d\n", glutGet(GLUT_INIT_STATE));
            std::fflush(stdout);
            useSimulatedDevice(true, "");
            startTraced(makeHost("awaitInit; pause 20; dispose"));
        },
        ExitedWithCode(255), kDisposedLine);

    const Timeline timeline(out.timeline);
    const int returned = timeline.find("init returned");
    ASSERT_GE(returned, 0) << timeline.text();
    EXPECT_EQ(timeline.lines()[returned], "init returned, GLUT initialised: 0");
    EXPECT_EQ(timeline.missingInOrder({
                  "scene 1 created",
                  "scene 1 initHaptics = false",
                  "Failed to initialize haptic device",
                  // printed under the monitor: before the host can look
                  "host initDone=true initFailed=true notified=true",
                  "init returned",
                  "scene 2 created",
                  "scene 1 destroyed",
                  "scene 2 initHaptics = true",
                  "Haptic device successfully initialized",
              }),
              "")
        << timeline.text();
    // The host and the "stop" both come after the monitor is released, in either order.
    const Timeline::Range failedStart{0, returned};
    EXPECT_EQ(timeline.countIn(failedStart, "host initDone=true initFailed=true notified=true"), 1)
        << timeline.text();
    EXPECT_EQ(timeline.countIn(failedStart, "report "), 1) << timeline.text();
    EXPECT_EQ(timeline.countIn(failedStart, "report stop \"\" 0 monitor=free"), 1)
        << timeline.text();
    EXPECT_EQ(timeline.starting("Failed to initialize haptic device").size(), 1u);
    EXPECT_EQ(timeline.starting("scene 1 ").size(), 3u) << "the failed scene only made and asked";
}

TEST(DriverFrame, EachFrameTakesAtMostOneCommandAndRunsTheSceneInOrder) {
    const ScenarioFiles out("frames");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, out.journal);
            startTraced(makeHost("initFailed; post change circle 4; awaitInit; pause 60;"
                                 "send change square 5; pause 100; dispose"));
        },
        ExitedWithCode(255), kDisposedLine);

    const Timeline timeline(out.timeline);
    EXPECT_EQ(timeline.missingInOrder(
                  {"scene 1 initHaptics = true", "Haptic device successfully initialized",
                   "scene 1 initGraphics double=1 depth=1", "scene 1 beginHapticFrame 1"}),
              "")
        << timeline.text();
    EXPECT_EQ(timeline.missingInOrder({"Haptic device successfully initialized",
                                       "host initDone=true initFailed=true notified=true"}),
              "")
        << "the line is printed under the monitor, before the host can look";
    EXPECT_EQ(timeline.starting("Haptic device successfully initialized").size(), 1u);
    // A successful start leaves initFailed as the host set it.
    EXPECT_EQ(timeline.starting("host initDone=true initFailed=true notified=true").size(), 1u)
        << timeline.text();

    // "window.display" once, under the monitor, before the command pending since the start
    // is read; one "stop", the dispose's, last.
    const std::vector<std::string> reports = timeline.starting("report ");
    ASSERT_GE(reports.size(), 2u) << timeline.text();
    EXPECT_EQ(reports.front(),
              "report window.display \"\" 0 monitor=held dispose=false ready=true");
    EXPECT_EQ(timeline.starting("report window.display").size(), 1u);
    EXPECT_EQ(reports.back(), "report stop \"\" 0 monitor=held dispose=false ready=false");
    EXPECT_EQ(timeline.starting("report stop").size(), 1u);
    EXPECT_LT(timeline.find("report window.display"), timeline.find("scene 1 processMessage"));
    const int stop = timeline.find("report stop");
    EXPECT_EQ(timeline.find("scene 1 ", stop), timeline.find("scene 1 destroyed"))
        << "no scene call in the frame that found dispose";

    // The device starts inside the handshake; every other scene call runs without the monitor.
    for (const std::string &line : timeline.starting("scene ")) {
        const bool held = line.find("monitor=held") != std::string::npos;
        EXPECT_EQ(held, line.rfind("scene 1 initHaptics", 0) == 0) << line;
    }

    std::string error;
    const std::vector<TracedFrame> frames = tracedFrames(timeline, 1, &error);
    EXPECT_EQ(error, "") << timeline.text();
    ASSERT_GE(frames.size(), 3u) << timeline.text();
    std::vector<int> takenIDs;
    int squareFrame = 0;
    int previousEvents = 0;
    for (const TracedFrame &frame : frames) {
        if (frame.tookCommand) {
            takenIDs.push_back(frame.commandID);
            if (frame.args == "square") squareFrame = frame.number;
        }
        EXPECT_EQ(frame.renderMessageResult,
                  frame.tookCommand ? TracedScene::kMessageResultBase + frame.commandID : 0)
            << "frame " << frame.number;
        EXPECT_EQ(frame.renderEventResult, previousEvents) << "frame " << frame.number;
        previousEvents = frame.checkEventsResult;
    }
    EXPECT_EQ(takenIDs, (std::vector<int>{4, 5}));
    EXPECT_TRUE(frames.front().tookCommand) << "the first frame takes the pending command";

    // The frame that takes "square" already draws it: the sphere's surface until then.
    const std::vector<double> coverages = surfaceCoverages(out.journal);
    ASSERT_EQ(coverages.size(), frames.size());
    ASSERT_GE(squareFrame, 2);
    for (int frame = 1; frame <= static_cast<int>(coverages.size()); ++frame)
        EXPECT_NEAR(coverages[frame - 1], frame < squareFrame ? kSphereCoverage : kSquareCoverage,
                    kCoverageTolerance)
            << "frame " << frame << ", square taken in frame " << squareFrame;
}

// The scene fits its view into the window as each frame finds it: the largest centred square.
TEST(DriverFrame, ResizeReachesTheSceneWhoseViewFollowsTheWindow) {
    const ScenarioFiles out("resize");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, "");
            TracedScene::requestWindowSize(kResizedWidth, kResizedHeight);
            startTraced(makeHost("awaitInit; awaitGo; pause 20; dispose"));
        },
        ExitedWithCode(255), kDisposedLine);

    const Timeline timeline(out.timeline);
    const std::string resized =
        "scene 1 resize " + std::to_string(kResizedWidth) + " " + std::to_string(kResizedHeight);
    const int resize = timeline.find(resized);
    ASSERT_GE(resize, 0) << timeline.text();
    std::string error;
    const std::vector<TracedFrame> frames = tracedFrames(timeline, 1, &error);
    EXPECT_EQ(error, "") << timeline.text();
    ASSERT_GE(timeline.find("scene 1 render", resize), 0) << "no frame after the resize";
    ASSERT_EQ(frames.front().windowWidth, kWidth) << "the first frame's size: " << timeline.text();
    ASSERT_EQ(frames.back().windowWidth, kResizedWidth) << timeline.text();
    for (const TracedFrame &frame : frames) {
        SCOPED_TRACE(::testing::Message()
                     << "frame " << frame.number << " in a " << frame.windowWidth << " x "
                     << frame.windowHeight << " window");
        const int side = std::min(frame.windowWidth, frame.windowHeight);
        EXPECT_EQ(frame.viewportWidth, side);
        EXPECT_EQ(frame.viewportHeight, side);
        EXPECT_EQ(frame.viewportX, (frame.windowWidth - side) / 2);
        EXPECT_EQ(frame.viewportY, (frame.windowHeight - side) / 2);
    }
}

// No close callback: GLUT's own handling ends the process, and the host hears nothing.
TEST(DriverFrame, ClosingTheWindowEndsTheProcessWithoutStop) {
    const ScenarioFiles out("close");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, "");
            TracedScene::closeWindowInFrame(kClosingFrame);
            startTraced(makeHost("awaitInit"));
        },
        ExitedWithCode(0), "");

    const Timeline timeline(out.timeline);
    const int closingFrameEnd =
        timeline.find("scene 1 checkEvents = " + std::to_string(kClosingFrame));
    ASSERT_GE(closingFrameEnd, 0) << timeline.text();
    EXPECT_GT(timeline.find("scene 1 destroyed", closingFrameEnd), closingFrameEnd)
        << "the scene is deleted at exit\n"
        << timeline.text();
    EXPECT_EQ(timeline.starting("report ").size(), 1u) << timeline.text();
    EXPECT_EQ(timeline.starting("report window.display").size(), 1u);
}

// A host that ends sessions: each end releases the device while the window is still there,
// deletes the scene and then reports "stop" without the monitor, and init returns; the next
// start opens afresh in the same process, on the GLUT initialised once. The window's close
// button ends the last session alone, with GLUT's window already gone.
TEST(DriverSession, EachEndReleasesThenStopsAndInitReturnsForTheNextStart) {
    const ScenarioFiles out("sessions");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, out.journal);
            for (int session = 1; session <= kClosedSessions + 1; ++session) {
                const bool closedByHost = session <= kClosedSessions;
                if (!closedByHost) TracedScene::closeWindowInFrame(kClosingFrame);
                const jobject host =
                    makeSessionHost(closedByHost ? "awaitInit; pause 30; close" : "awaitInit");
                startTraced(host);
                std::printf("init returned, GLUT initialised: %d\n", glutGet(GLUT_INIT_STATE));
                std::fflush(stdout);
                joinHost(host);
            }
            std::exit(kGoesOnStatus);
        },
        ExitedWithCode(kGoesOnStatus), "");

    const Timeline timeline(out.timeline);
    std::vector<std::string> expected;
    for (int session = 1; session <= kClosedSessions + 1; ++session) {
        const std::string scene = "scene " + std::to_string(session) + " ";
        const bool closedByHost = session <= kClosedSessions;
        // A close may come before the first frame: only the closed window had frames.
        expected.insert(expected.end(),
                        {scene + "initHaptics = true",
                         closedByHost ? scene + "initGraphics" : "report window.display",
                         scene + (closedByHost ? "releaseHaptics window=" + std::to_string(session)
                                               : "releaseHaptics window=0"),
                         scene + "destroyed",
                         closedByHost ? "report stop \"closed\" 0 monitor=free"
                                      : "report stop \"window-closed\" 0 monitor=free",
                         "init returned, GLUT initialised: 1"});
    }
    EXPECT_EQ(timeline.missingInOrder(expected), "") << timeline.text();
    EXPECT_EQ(timeline.starting("report stop").size(), size_t{kClosedSessions + 1})
        << timeline.text();
    EXPECT_EQ(timeline.starting("init returned").size(), size_t{kClosedSessions + 1});

    // The device is opened afresh for each session and released at its end.
    const Timeline journal(out.journal);
    EXPECT_EQ(journal.starting("hdInitDevice").size(), size_t{kClosedSessions + 1});
    EXPECT_EQ(journal.starting("hdDisableDevice").size(), size_t{kClosedSessions + 1});
}

// Written by a test child after each session: whether its window is still on the server.
void printWindowAfterInit() {
    const unsigned long window = TracedScene::sessionWindow();
    std::printf("init returned, window %s\n", windowExists(window) ? "still there" : "gone");
    std::fflush(stdout);
}

struct SessionEnd {
    const char *name;
    const char *step; // the host's end of the session
    const char *stop; // the "stop" it ends with
};

void PrintTo(const SessionEnd &c, std::ostream *os) { *os << c.name; }

class ManagerCloseAtSessionEnd : public ::testing::TestWithParam<SessionEnd> {};

// The window manager's close is waiting to be read as the session's end destroys the window:
// the window goes once, the end the host asked for stands, and the process goes on.
TEST_P(ManagerCloseAtSessionEnd, DestroysTheWindowOnceAndTheHostsEndStands) {
    const SessionEnd &c = GetParam();
    const ScenarioFiles out(std::string("manager-close-at-end-") + c.name);
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, "");
            TracedScene::closeWindowAsHapticsRelease();
            for (int session = 1; session <= kRacedSessions; ++session) {
                const jobject host =
                    makeSessionHost((std::string("awaitInit; pause 30; ") + c.step).c_str());
                startTraced(host);
                printWindowAfterInit();
                joinHost(host);
            }
            std::exit(kGoesOnStatus);
        },
        ExitedWithCode(kGoesOnStatus), "");

    const Timeline timeline(out.timeline);
    const std::string stop = std::string("report stop \"") + c.stop + "\" 0 monitor=free";
    EXPECT_EQ(timeline.starting("report stop").size(), size_t{kRacedSessions}) << timeline.text();
    EXPECT_EQ(timeline.starting(stop).size(), size_t{kRacedSessions}) << timeline.text();
    EXPECT_EQ(timeline.starting("init returned, window gone").size(), size_t{kRacedSessions})
        << timeline.text();
}

INSTANTIATE_TEST_SUITE_P(Ends, ManagerCloseAtSessionEnd,
                         ::testing::Values(SessionEnd{"close", "close", "closed"},
                                           SessionEnd{"listenerFault", "fail", "listener-failed"}),
                         [](const ::testing::TestParamInfo<SessionEnd> &row) {
                             return row.param.name;
                         });

// GLUT destroys a window that the window manager closed without sending the destroy: the
// session's end does, before "stop".
TEST(DriverSession, AWindowTheManagerClosedLeavesTheScreenBeforeStop) {
    const ScenarioFiles out("manager-closed-window-gone");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, "");
            TracedScene::closeWindowInFrame(kClosingFrame);
            const jobject host = makeSessionHost("awaitInit");
            startTraced(host);
            printWindowAfterInit();
            joinHost(host);
            std::exit(kGoesOnStatus);
        },
        ExitedWithCode(kGoesOnStatus), "");

    const Timeline timeline(out.timeline);
    EXPECT_EQ(timeline.missingInOrder(
                  {"report stop \"window-closed\" 0 monitor=free", "init returned, window gone"}),
              "")
        << timeline.text();
}

struct QuietStart {
    const char *name;
    bool devicePresent;
    const char *script;
    const char *stop;
};

void PrintTo(const QuietStart &c, std::ostream *os) { *os << c.name; }

class QuietStarts : public ::testing::TestWithParam<QuietStart> {};

// A host that asks for a quiet start gets neither start-up line, and the same session.
TEST_P(QuietStarts, PrintNoStartUpLine) {
    const QuietStart &c = GetParam();
    const ScenarioFiles out(std::string("quiet-") + c.name);
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(c.devicePresent, "");
            const jobject host = makeSessionHost(c.script);
            startTraced(host);
            joinHost(host);
            std::exit(kGoesOnStatus);
        },
        ExitedWithCode(kGoesOnStatus), "");

    const Timeline timeline(out.timeline);
    EXPECT_EQ(timeline.starting("Haptic device successfully initialized").size(), 0u)
        << timeline.text();
    EXPECT_EQ(timeline.starting("Failed to initialize haptic device").size(), 0u)
        << timeline.text();
    EXPECT_EQ(timeline.starting(std::string("report stop \"") + c.stop + "\"").size(), 1u)
        << timeline.text();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, QuietStarts,
    ::testing::Values(QuietStart{"started", true, "quiet; awaitInit; pause 20; close", "closed"},
                      QuietStart{"failed", false, "quiet; awaitInit", "start-failed"}),
    [](const ::testing::TestParamInfo<QuietStart> &row) { return row.param.name; });

TEST(DriverDispose, DisposeWithAPendingCommandStopsWithoutTakingIt) {
    const ScenarioFiles out("dispose-pending");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, "");
            startTraced(makeHost("awaitInit; pause 20; disposeWith change square 9"));
        },
        ExitedWithCode(255), kDisposedLine);

    const Timeline timeline(out.timeline);
    const std::vector<std::string> stops = timeline.starting("report stop");
    ASSERT_EQ(stops.size(), 1u) << timeline.text();
    EXPECT_EQ(stops[0], "report stop \"\" 0 monitor=held dispose=false ready=true");
    EXPECT_TRUE(timeline.starting("scene 1 processMessage").empty()) << timeline.text();
    EXPECT_TRUE(timeline.starting(kDisposedLine).empty()) << "standard error, not output";
}

// Through the exported init and the real scene, as a host would call it.
TEST(DriverDispose, DisposeBeforeTheFirstFrameSendsNoWindowDisplay) {
    const ScenarioFiles out("dispose-first");
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, out.journal);
            PALPIX_JNI_INIT(jniEnv(), makeHost("dispose"), kWidth, kHeight);
        },
        ExitedWithCode(255), kDisposedLine);

    const Timeline timeline(out.timeline);
    EXPECT_EQ(timeline.starting("report ").size(), 1u) << timeline.text();
    EXPECT_EQ(timeline.starting("report stop \"\" 0 monitor=held dispose=false").size(), 1u)
        << timeline.text();
    const Timeline journal(out.journal);
    EXPECT_GE(journal.find("hlOrtho"), 0) << "the device started";
    EXPECT_LT(journal.find("hlBeginFrame"), 0) << "no haptic frame ran";
}

} // namespace
} // namespace palpix::test
