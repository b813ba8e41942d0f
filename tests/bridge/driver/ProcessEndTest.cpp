// How the process ends: exit from a native thread at any moment, with the window shown or
// hidden; a window system that fails under the running driver (another X client destroys
// the window, or cuts the driver's connection, also after a window toolkit put its handler
// in place of ours); and every end but the window system's loss running the exit handlers
// and static destructors of a host's other library. Each run is a death-test child on a
// real VM and window.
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
#include <fstream>
#include <random>
#include <sstream>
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

struct OtherLibraryEnd {
    const char *name;
    bool sessions;      // a host that ends sessions, else one of the raw contract
    const char *script; // the host's
    bool closeWindow;   // the window's close button is pressed in a frame
    int status;         // the process's end
};

void PrintTo(const OtherLibraryEnd &c, std::ostream *os) { *os << c.name; }

constexpr int kSystemExitStatus = 9;
constexpr int kMainReturnsStatus = 0;
constexpr int kClosingFrame = 3;

// The host's own library, loaded by the VM as a host loads its libraries.
void loadOtherLibrary(const std::string &witnessPath) {
    ::setenv("PALPIX_EXIT_WITNESS", witnessPath.c_str(), 1);
    JNIEnv *env = jniEnv();
    jclass system = env->FindClass("java/lang/System");
    jmethodID load = env->GetStaticMethodID(system, "load", "(Ljava/lang/String;)V");
    jstring path = env->NewStringUTF(PALPIX_EXIT_WITNESS_LIBRARY);
    env->CallStaticVoidMethod(system, load, path);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        std::_Exit(EXIT_FAILURE);
    }
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(system);
}

std::string fileText(const std::string &path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// For the death-test children started while it lives: glibc reads its tunables as a
// process starts.
class FreedMemoryPattern {
public:
    FreedMemoryPattern() {
        const char *before = std::getenv(kName);
        if (before != nullptr) before_ = before;
        hadBefore_ = before != nullptr;
        ::setenv(kName, "glibc.malloc.perturb=85", 1);
    }
    ~FreedMemoryPattern() {
        if (hadBefore_)
            ::setenv(kName, before_.c_str(), 1);
        else
            ::unsetenv(kName);
    }
    FreedMemoryPattern(const FreedMemoryPattern &) = delete;
    FreedMemoryPattern &operator=(const FreedMemoryPattern &) = delete;

private:
    static constexpr char kName[] = "GLIBC_TUNABLES";
    std::string before_;
    bool hadBefore_ = false;
};

class OtherLibraryEnds : public ::testing::TestWithParam<OtherLibraryEnd> {};

TEST_P(OtherLibraryEnds, RunItsExitHandlersAndDestructors) {
    const OtherLibraryEnd &c = GetParam();
    const ScenarioFiles out(std::string("other-library-") + c.name);
    const std::string witness = outputPath(std::string("exit-witness-") + c.name);
    std::remove(witness.c_str());
    // The child's allocator fills freed memory with a pattern: an exit handler that reads a
    // connection another handler freed then finds no file there, rather than whatever the
    // allocator happened to leave (often 0, standard input, which looks alive).
    const FreedMemoryPattern pattern;
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, "");
            loadOtherLibrary(witness);
            if (c.closeWindow) TracedScene::closeWindowInFrame(kClosingFrame);
            const jobject host = c.sessions ? makeSessionHost(c.script) : makeHost(c.script);
            startTraced(host);
            joinHost(host);
            std::exit(kMainReturnsStatus); // what returning from main does
        },
        ExitedWithCode(c.status), "");

    const std::string lines = fileText(witness);
    EXPECT_NE(lines.find("exit handler\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("static destructor\n"), std::string::npos) << lines;
    std::remove(witness.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OtherLibraryEnds,
    ::testing::Values(
        OtherLibraryEnd{"rawDispose", false, "awaitInit; pause 20; dispose", false, 255},
        OtherLibraryEnd{"sessionDispose", true, "awaitInit; pause 20; dispose", false, 255},
        OtherLibraryEnd{"rawSystemExit", false, "awaitInit; pause 20; exit 9", false,
                        kSystemExitStatus},
        OtherLibraryEnd{"sessionSystemExit", true, "awaitInit; pause 20; exit 9", false,
                        kSystemExitStatus},
        OtherLibraryEnd{"rawWindowClosed", false, "awaitInit", true, 0},
        OtherLibraryEnd{"mainReturnsAfterClose", true, "awaitInit; pause 20; close", false,
                        kMainReturnsStatus},
        OtherLibraryEnd{"mainReturnsAfterWindowClosed", true, "awaitInit", true,
                        kMainReturnsStatus}),
    [](const ::testing::TestParamInfo<OtherLibraryEnd> &row) { return row.param.name; });

} // namespace
} // namespace palpix::test
