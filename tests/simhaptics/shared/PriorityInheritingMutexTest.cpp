// While a real-time thread waits for the lock, its holder runs at that thread's
// priority, so that normal threads cannot keep the holder, and with it the waiter,
// off the processor; once it lets go, the holder's own priority is back.
#include "shared/PriorityInheritingMutex.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace simhaptics {
namespace {

constexpr int kWaiterPriority = 10; // SCHED_FIFO
constexpr auto kHangGuard = std::chrono::seconds(5);
constexpr int kPriorityField = 18; // of /proc/.../stat: the kernel's priority in effect

// The calling thread's priority as the scheduler uses it now, boosts included: 20 for a
// normal thread of nice 0, -1 - p for SCHED_FIFO priority p. sched_getparam shows only
// the thread's own.
int priorityInEffect() {
    std::ifstream in("/proc/thread-self/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    // The name, field 2, in parentheses, may hold blanks: the fields count from after it.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int i = 3; i < kPriorityField; ++i) fields >> field;
    int priority = 0;
    fields >> priority;
    return priority;
}

TEST(PriorityInheritingMutexTest, TheHolderRunsAtTheRealTimeWaitersPriorityUntilItLetsGo) {
    PriorityInheritingMutex mutex;
    const int own = priorityInEffect();
    std::atomic<int> waiterPolicy{-1};
    int whileWaited = own;
    std::thread waiter;
    {
        std::lock_guard<PriorityInheritingMutex> held(mutex);
        waiter = std::thread([&] {
            sched_param param{};
            param.sched_priority = kWaiterPriority;
            const bool realTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
            waiterPolicy = realTime ? SCHED_FIFO : SCHED_OTHER;
            if (realTime) std::lock_guard<PriorityInheritingMutex> waited(mutex);
        });
        for (const auto end = std::chrono::steady_clock::now() + kHangGuard;
             std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
            whileWaited = priorityInEffect();
            if (whileWaited != own || waiterPolicy == SCHED_OTHER) break;
        }
    }
    waiter.join();
    if (waiterPolicy == SCHED_OTHER) GTEST_SKIP() << "this process may not use real-time priority";
    EXPECT_EQ(whileWaited, -1 - kWaiterPriority);
    EXPECT_EQ(priorityInEffect(), own);
}

} // namespace
} // namespace simhaptics
