// The servo thread asks for real-time scheduling and a small timer slack for itself
// alone: it gets SCHED_FIFO where the process may raise a thread's priority, keeps the
// normal schedule and still steps where it may not, and the client thread's schedule
// and slack never change.
#include "servo/ServoSchedule.h"
#include "servo/ServoClock.h"
#include "servo/StylusSource.h"
#include "shared/Exchange.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace simhaptics {
namespace {

constexpr auto kHangGuard = std::chrono::seconds(5);
constexpr uid_t kNobody = 65534;

// A thread's schedule as the thread itself sees it.
struct ThreadSchedule {
    int policy = -1;
    unsigned long slack = 0; // [ns]
    std::string name;
};

ThreadSchedule ownSchedule() {
    ThreadSchedule own;
    own.policy = sched_getscheduler(0);
    own.slack = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    own.name = name;
    return own;
}

// A stylus held still that reports, at the first servo step, the schedule of the
// thread that runs it (the step's constructor asks on the client thread, at time 0).
class ScheduleProbe : public StylusSource {
public:
    explicit ScheduleProbe(std::promise<ThreadSchedule> &report) : seen(report) {}
    Vec3 positionAt(double time, const WorkspaceMapping &) override {
        if (time > 0 && !reported) {
            reported = true;
            seen.set_value(ownSchedule());
        }
        return Vec3{};
    }

private:
    std::promise<ThreadSchedule> &seen;
    bool reported = false; // servo thread
};

// What the servo thread's first step saw; fails the test if no step came.
ThreadSchedule servoThreadSchedule() {
    std::promise<ThreadSchedule> seen;
    std::future<ThreadSchedule> report = seen.get_future();
    Exchange exchange;
    ServoClock clock(std::make_unique<ServoStep>(std::make_unique<ScheduleProbe>(seen), exchange),
                     0);
    if (report.wait_for(kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "the servo thread ran no step";
        return {};
    }
    return report.get();
}

// Whether this process may raise a thread of its own to SCHED_FIFO.
bool mayUseRealTime() {
    bool may = false;
    std::thread([&may] {
        sched_param param{};
        param.sched_priority = kServoPriority;
        may = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    }).join();
    return may;
}

// As a user with no rtprio limit and no CAP_SYS_NICE; false where that cannot be had.
bool dropRealTimePrivilege() {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_RTPRIO, &none) != 0) return false;
    if (geteuid() == 0 &&
        (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0))
        return false;
    return !mayUseRealTime();
}

TEST(ServoScheduleTest, TheServoThreadAsksForRealTimeAndASmallTimerSlack) {
    const ThreadSchedule clientBefore = ownSchedule();
    const ThreadSchedule servo = servoThreadSchedule();
    EXPECT_EQ(servo.policy, mayUseRealTime() ? SCHED_FIFO : SCHED_OTHER);
    // Linux gives a real-time thread no slack at all, whatever it asked for.
    EXPECT_LE(servo.slack, kServoTimerSlack);
    EXPECT_EQ(servo.name, kServoThreadName);

    const ThreadSchedule clientAfter = ownSchedule();
    EXPECT_EQ(clientAfter.policy, clientBefore.policy);
    EXPECT_EQ(clientAfter.slack, clientBefore.slack);
    EXPECT_EQ(clientAfter.name, clientBefore.name);
}

TEST(ServoScheduleTest, WhereRealTimeIsRefusedTheServoKeepsTheNormalScheduleAndSteps) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!dropRealTimePrivilege()) {
                std::fprintf(stderr, "could not drop the real-time privilege\n");
                std::exit(2);
            }
            const ThreadSchedule servo = servoThreadSchedule();
            const bool normal = servo.policy == SCHED_OTHER && servo.slack == kServoTimerSlack;
            std::fprintf(stderr, "servo policy %d, slack %lu ns\n", servo.policy, servo.slack);
            std::exit(normal ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace simhaptics
