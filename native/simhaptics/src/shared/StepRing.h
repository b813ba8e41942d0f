// The recorded servo steps on their way from the servo step to the client thread, which
// writes them to the recording: a bounded ring with one writer and one reader, without
// a lock and, once made, without allocation.
#pragma once

#include "shared/HapticEvent.h"

#include <HL/hl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace simhaptics {

// One servo step as the recording keeps it.
struct StepRecord {
    long long time = 0; // [ms] since the device opened
    DeviceState device;
    HLuint shape = 0;             // the touched shape, 0 for none
    std::uint64_t lostBefore = 0; // steps just before this one that found the ring full
};

class StepRing {
public:
    // Room for `capacity` steps (at least one).
    explicit StepRing(std::size_t capacity);

    // Servo: keeps the step, or counts it lost when the ring is full.
    void put(StepRecord record);

    // Client thread: hands every step kept so far, oldest first, to `take`, and frees
    // its room.
    template <class Take> void takeAll(Take &&take) {
        std::size_t next = tail.load(std::memory_order_relaxed);
        const std::size_t end = head.load(std::memory_order_acquire);
        for (; next != end; ++next) {
            take(slots[next % slots.size()]);
            tail.store(next + 1, std::memory_order_release);
        }
    }

    // Steps lost since the last one kept; read by the client once the servo has stopped.
    std::uint64_t lostSinceLastKept() const { return lost.load(std::memory_order_relaxed); }

private:
    std::vector<StepRecord> slots;
    std::atomic<std::size_t> head{0};   // steps put so far; written by the servo
    std::atomic<std::size_t> tail{0};   // steps taken so far; written by the client thread
    std::atomic<std::uint64_t> lost{0}; // written by the servo
};

} // namespace simhaptics
