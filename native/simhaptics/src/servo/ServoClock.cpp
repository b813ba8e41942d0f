#include "servo/ServoClock.h"

#include "servo/ServoSchedule.h"
#include "shared/DeviceModel.h"

#include <chrono>

namespace simhaptics {

namespace {

using Clock = std::chrono::steady_clock;

// When the thread falls further behind than this (a stalled machine), it drops the
// lost time instead of racing through it: the hand does not jump either [steps].
constexpr long kMostStepsToCatchUp = 20;

} // namespace

ServoClock::ServoClock(std::unique_ptr<ServoStep> servoStep, int steps)
    : step(std::move(servoStep)), frameSteps(steps) {
    if (frameSteps == 0) thread = std::thread(&ServoClock::run, this);
}

ServoClock::~ServoClock() { stop(); }

void ServoClock::frame() {
    if (frameSteps == 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) return;
    }
    for (int i = 0; i < frameSteps; ++i) step->run();
}

void ServoClock::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void ServoClock::run() {
    scheduleServoThread();
    const auto period = std::chrono::milliseconds(kServoStep);
    Clock::time_point start = Clock::now();
    long done = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (wake.wait_until(lock, start + (done + 1) * period, [this] { return stopping; })) break;
        lock.unlock();
        long due = static_cast<long>((Clock::now() - start) / period);
        if (due - done > kMostStepsToCatchUp) {
            start += (due - done - kMostStepsToCatchUp) * period;
            due = done + kMostStepsToCatchUp;
        }
        for (; done < due; ++done) step->run();
        lock.lock();
    }
}

} // namespace simhaptics
