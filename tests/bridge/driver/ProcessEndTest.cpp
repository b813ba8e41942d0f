// How the process ends when something other than the host's dispose ends it: exit from
// a native thread at any moment, with the window shown or hidden, and a window system
// that fails under the running driver (another X client destroys the window, or cuts the
// driver's connection, also after a window toolkit put its handler in place of ours). Each run is a death-test child on a real VM and window.
#include "ChildScenario.h"
#include "ScenarioFiles.h"
#include "Timeline.h"
#include "TracedScene.h"

#include "JvmTestMain.h"
#include "bridge/Driver.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None, Bool) would clash with.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace palpix::test {
namespace {

using ::testing::ExitedWithCode;

constexpr int kWidth = 160;  // [px]
constexpr int kHeight = 120; // [px]
constexpr int kHidingFrame = 2;
constexpr int kExitRuns = 8;
constexpr int kMostExitDelay = 200; // [ms] after the first frame: frames, hidden looks
constexpr int kFirstExitStatus = 20;
constexpr auto kWindowPoll = std::chrono::milliseconds(5);
constexpr int kWindowPolls = 2000; // 10 s

void startTraced(jobject host) { startDriver(jniEnv(), host, kWidth, kHeight, TracedScene::make); }

// Ends the process from a thread that is neither the VM's nor the device thread's, once
// the first frame has been drawn.
void exitLater(int delayMs, int status) {
    std::thread([delayMs, status] {
        for (int poll = 0; poll < kWindowPolls && TracedScene::drawnWindow() == 0; ++poll)
            std::this_thread::sleep_for(kWindowPoll);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::exit(status);
    }).detach();
}

TEST(ProcessEnd, ExitFromANativeThreadAtAnyMomentEndsWithItsStatus) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, kMostExitDelay);
    for (int run = 0; run < kExitRuns; ++run) {
        const bool hidden = run % 2 == 1;
        const int status = kFirstExitStatus + run;
        const int delayMs = delay(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", " +
                     (hidden ? "hidden" : "shown") + ", exit " + std::to_string(delayMs) +
                     " ms after the first frame");
        const ScenarioFiles out("native-exit");
        EXPECT_EXIT(
            {
                beginChild(out.timeline);
                useSimulatedDevice(true, "");
                if (hidden) TracedScene::hideWindowInFrame(kHidingFrame);
                exitLater(delayMs, status);
                startTraced(makeHost("awaitInit"));
            },
            ExitedWithCode(status), "");
    }
}

struct WindowSystemFailure {
    const char *name;
    void (*act)(Display *display, Window window);
    const char *stderrPattern;
};

void PrintTo(const WindowSystemFailure &c, std::ostream *os) { *os << c.name; }

void destroyWindow(Display *display, Window window) { XDestroyWindow(display, window); }

// The server closes the connection of the client that made the window.
void killItsClient(Display *display, Window window) { XKillClient(display, window); }

// A host's window toolkit (AWT) notes a lost connection and returns, leaving the end to
// Xlib's own, exit(1) on whichever thread met the loss.
int toolkitsIOErrorHandler(Display *) { return 0; }

// A toolkit that starts after the device puts its handler in place of the library's,
// process-wide; then the server cuts the window's connection.
void killItsClientUnderAToolkitsHandler(Display *display, Window window) {
    XSetIOErrorHandler(toolkitsIOErrorHandler);
    XKillClient(display, window);
}

// Once the child's window has been drawn, another client acts on it.
void actOnWindowLater(void (*act)(Display *, Window)) {
    std::thread([act] {
        Display *display = XOpenDisplay(nullptr);
        if (display == nullptr) std::_Exit(EXIT_FAILURE);
        for (int poll = 0; poll < kWindowPolls; ++poll) {
            if (const Window window = TracedScene::drawnWindow()) {
                act(display, window);
                XSync(display, False);
                return;
            }
            std::this_thread::sleep_for(kWindowPoll);
        }
        std::fprintf(stderr, "no window to act on\n");
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

class WindowSystemFailures : public ::testing::TestWithParam<WindowSystemFailure> {};

TEST_P(WindowSystemFailures, EndTheProcessAfterStopWithTheirLine) {
    const WindowSystemFailure &c = GetParam();
    const ScenarioFiles out(std::string("x-") + c.name);
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, "");
            actOnWindowLater(c.act);
            startTraced(makeHost("awaitInit"));
        },
        ExitedWithCode(255), c.stderrPattern);

    const Timeline timeline(out.timeline);
    EXPECT_EQ(timeline.starting("report stop \"\" 0 monitor=free").size(), 1u) << timeline.text();
    const int stop = timeline.find("report stop");
    ASSERT_GE(stop, 0) << timeline.text();
    EXPECT_GE(timeline.find("scene 1 destroyed", stop), 0)
        << "the device thread's own end releases the scene\n"
        << timeline.text();
}

INSTANTIATE_TEST_SUITE_P(
    X, WindowSystemFailures,
    ::testing::Values(
        // Core errors come with a description ("BadWindow (invalid Window parameter)"),
        // GLX's without ("GLXBadDrawable"), whichever request meets the window first.
        WindowSystemFailure{"destroyedWindow", destroyWindow,
                            "^X error on display \"[^\"]*\": [A-Za-z]*Bad[A-Za-z]+"
                            "( \\([^)]*\\))? \\(request [0-9]+\\.[0-9]+\\)\n$"},
        WindowSystemFailure{"lostConnection", killItsClient,
                            "^Lost the connection to the X display \"[^\"]*\"\n$"},
        WindowSystemFailure{"lostConnectionUnderAToolkitsHandler",
                            killItsClientUnderAToolkitsHandler,
                            "^Lost the connection to the X display \"[^\"]*\"\n$"}),
    [](const ::testing::TestParamInfo<WindowSystemFailure> &row) { return row.param.name; });

} // namespace
} // namespace palpix::test
