// The servo thread's wake-ups, seen from outside the simulated device: this benchmark
// stands in for the C library's timed condition wait (the call under the servo
// thread's wait for its next step) and records, for each timed wait while recording is
// on, the calling thread, the deadline it waited for and when it woke. Lock-free and
// pre-sized, so that recording costs the servo thread no allocation or lock.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace palpix::bench {

struct Wake {
    pid_t thread = 0;          // the waiting thread's id
    std::int64_t deadline = 0; // [ns] on the monotonic clock
    std::int64_t woke = 0;     // [ns] on the monotonic clock, after the wait returned
    bool timedOut = false;     // the deadline passed, rather than a notification
};

// Starts a new recording, dropping the last one.
void startRecordingWakes();
// Ends the recording; the wakes recorded, in the order they were recorded.
std::size_t stopRecordingWakes(const Wake **wakes);

} // namespace palpix::bench
