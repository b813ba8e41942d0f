#include "ServoWakes.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace palpix::bench {

namespace {

constexpr std::size_t kMostWakes = 1 << 18; // well over a minute of 1 kHz wakes
// After recording stops: longer than a wait that saw it on takes to finish its record.
constexpr auto kSettle = std::chrono::milliseconds(20);

Wake wakes[kMostWakes];
std::atomic<bool> recording{false};
std::atomic<std::size_t> recorded{0}; // slots handed out; may pass kMostWakes

std::int64_t nanosecondsOf(const timespec &t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

using TimedWait = int (*)(pthread_cond_t *, pthread_mutex_t *, clockid_t, const timespec *);

TimedWait libraryTimedWait() {
    static const TimedWait found =
        reinterpret_cast<TimedWait>(dlsym(RTLD_NEXT, "pthread_cond_clockwait"));
    if (found == nullptr) {
        std::fprintf(stderr, "bench: the C library's pthread_cond_clockwait was not found\n");
        std::abort();
    }
    return found;
}

void record(clockid_t clock, const timespec *deadline, int result) {
    if (!recording.load(std::memory_order_acquire) || clock != CLOCK_MONOTONIC) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::size_t slot = recorded.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kMostWakes) return;
    wakes[slot] = Wake{gettid(), nanosecondsOf(*deadline), nanosecondsOf(now), result == ETIMEDOUT};
}

} // namespace

void startRecordingWakes() {
    recording.store(false, std::memory_order_release);
    recorded.store(0, std::memory_order_relaxed);
    recording.store(true, std::memory_order_release);
}

std::size_t stopRecordingWakes(const Wake **recordedWakes) {
    recording.store(false, std::memory_order_release);
    std::this_thread::sleep_for(kSettle);
    *recordedWakes = wakes;
    const std::size_t count = recorded.load(std::memory_order_acquire);
    return count < kMostWakes ? count : kMostWakes;
}

} // namespace palpix::bench

// Stands in for the C library's own: the executable's definition comes first for every
// library of the process, the simulated device's included.
extern "C" __attribute__((visibility("default"))) int
pthread_cond_clockwait(pthread_cond_t *cond, pthread_mutex_t *mutex, clockid_t clock,
                       const timespec *deadline) {
    const int result = palpix::bench::libraryTimedWait()(cond, mutex, clock, deadline);
    palpix::bench::record(clock, deadline, result);
    return result;
}
