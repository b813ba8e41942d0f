/*
 * Fills the ring from the servo's side; a full ring drops the new step, not the oldest.
 */
#include "shared/StepRing.h"

#include <algorithm>

namespace simhaptics {

StepRing::StepRing(std::size_t capacity) : slots(std::max<std::size_t>(capacity, 1)) {}

void StepRing::put(StepRecord record) {
    const std::size_t next = head.load(std::memory_order_relaxed);
    if (next - tail.load(std::memory_order_acquire) == slots.size()) {
        lost.store(lost.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return;
    }
    record.lostBefore = lost.load(std::memory_order_relaxed);
    lost.store(0, std::memory_order_relaxed);
    slots[next % slots.size()] = record;
    // Stored last with release, so a reader that sees this count also sees the finished slot.
    head.store(next + 1, std::memory_order_release);
}

} // namespace simhaptics
