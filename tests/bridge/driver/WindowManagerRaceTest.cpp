// Under a real window manager (openbox): its close of the window (as wmctrl -c asks for it:
// _NET_CLOSE_WINDOW to the root window, then the manager's WM_DELETE_WINDOW to the window)
// sent within tens of milliseconds of each other end of a session, many times over. One end
// wins, the listener hears one "stop", the window is gone from the X server once init
// returns, and nothing crashes. Each row is a death-test child on a real VM and window.
#include "ChildScenario.h"
#include "ScenarioFiles.h"
#include "Timeline.h"
#include "TracedScene.h"
#include "XWindows.h"

#include "JvmTestMain.h"
#include "bridge/Driver.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace palpix::test {
namespace {

constexpr int kWidth = 160;         // [px]
constexpr int kHeight = 120;        // [px]
constexpr int kMostHostDelay = 60;  // [ms] from initDone to the host's end
constexpr int kMostCloseDelay = 40; // [ms] from the window's set-up to the manager's close
constexpr int kGoesOnStatus = 7;    // how the child ends itself after its sessions
constexpr auto kWindowPoll = std::chrono::milliseconds(1);
constexpr int kWindowPolls = 5000; // 5 s
constexpr int kLocalReferencesPerSession = 16;

struct RacedEnd {
    const char *name;
    const char *step;     // the host's end
    int children;         // death-test children, each a process
    int sessions;         // sessions in each child
    bool mayEndProcess;   // the end, when it wins, ends the process
    int processEndStatus; // its status then
};

void PrintTo(const RacedEnd &c, std::ostream *os) { *os << c.name; }

// Sends the manager's close `delayMs` after the session's window is set up; a window that
// the session has destroyed by then is not the manager's to close any more.
std::thread closeLater(unsigned long previousWindow, int delayMs) {
    return std::thread([previousWindow, delayMs] {
        unsigned long window = 0;
        for (int poll = 0; poll < kWindowPolls; ++poll) {
            window = TracedScene::sessionWindow();
            if (window != 0 && window != previousWindow) break;
            std::this_thread::sleep_for(kWindowPoll);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        askWindowManagerToClose(window);
    });
}

void runSessions(const RacedEnd &c, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> hostDelay(0, kMostHostDelay);
    std::uniform_int_distribution<int> closeDelay(0, kMostCloseDelay);
    for (int session = 1; session <= c.sessions; ++session) {
        const std::string script =
            "awaitInit; pause " + std::to_string(hostDelay(random)) + "; " + c.step;
        std::thread closer = closeLater(TracedScene::sessionWindow(), closeDelay(random));
        // A frame of its own, as the host's native call of init has: the library's local
        // references of a session go with it.
        jniEnv()->PushLocalFrame(kLocalReferencesPerSession);
        const jobject host = makeSessionHost(script.c_str());
        startDriver(jniEnv(), host, kWidth, kHeight, TracedScene::make);
        const bool gone = !windowExists(TracedScene::sessionWindow());
        std::printf("session %d: init returned, window %s\n", session,
                    gone ? "gone" : "still there");
        std::fflush(stdout);
        closer.join();
        joinHost(host);
        jniEnv()->PopLocalFrame(nullptr);
    }
}

class ManagerCloseRaces : public ::testing::TestWithParam<RacedEnd> {};

TEST_P(ManagerCloseRaces, EndOnceWithTheWindowGone) {
    const RacedEnd &c = GetParam();
    const unsigned firstSeed = std::random_device{}();
    std::map<std::string, int> outcomes; // each "stop"'s args, or the process's end
    for (int child = 0; child < c.children; ++child) {
        const unsigned seed = firstSeed + static_cast<unsigned>(child);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ScenarioFiles out(std::string("manager-race-") + c.name);
        EXPECT_EXIT(
            {
                beginChild(out.timeline);
                useSimulatedDevice(true, "");
                runSessions(c, seed);
                std::exit(kGoesOnStatus);
            },
            [&c](int status) {
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return code == kGoesOnStatus || (c.mayEndProcess && code == c.processEndStatus);
            },
            "");

        const Timeline timeline(out.timeline);
        const std::vector<std::string> stops = timeline.starting("report stop");
        const std::vector<std::string> returned = timeline.starting("session ");
        // A process that the host's end ended runs no further session; every other has all.
        const bool processEnded = returned.size() < static_cast<size_t>(c.sessions);
        EXPECT_TRUE(!processEnded || c.mayEndProcess) << timeline.text();
        EXPECT_GE(stops.size(), returned.size()) << timeline.text();
        EXPECT_LE(stops.size(), returned.size() + (processEnded ? 1 : 0)) << timeline.text();
        for (const std::string &line : returned)
            EXPECT_NE(line.find("window gone"), std::string::npos) << timeline.text();
        for (const std::string &stop : stops) ++outcomes[stop];
        if (processEnded && stops.size() == returned.size()) ++outcomes["(process ended)"];
    }
    std::cout << c.name << ":";
    for (const auto &[outcome, count] : outcomes) std::cout << " [" << outcome << "] " << count;
    std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Ends, ManagerCloseRaces,
                         ::testing::Values(RacedEnd{"close", "close", 2, 30, false, 0},
                                           RacedEnd{"listenerFault", "fail", 2, 30, false, 0},
                                           RacedEnd{"dispose", "dispose", 8, 1, true, 255},
                                           RacedEnd{"systemExit", "exit 9", 8, 1, true, 9}),
                         [](const ::testing::TestParamInfo<RacedEnd> &row) {
                             return row.param.name;
                         });

} // namespace
} // namespace palpix::test
