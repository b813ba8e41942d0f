// The newest of a value that one thread keeps publishing and one other thread reads,
// without a lock or a wait on either side: three slots, one the writer fills, one the
// reader holds, and one between them that they trade by a single atomic exchange. The
// reader sees whole values only, the newest when it asks; older ones it missed are gone.
#pragma once

#include <atomic>

namespace simhaptics {

template <class T> class LatestValue {
public:
    // Writer.
    void publish(const T &value) {
        slots[writing] = value;
        writing = between.exchange(writing | kFresh, std::memory_order_acq_rel) & kSlot;
    }

    // Reader: the newest value into `value`, or false, leaving it, when none came since
    // the last read.
    bool take(T *value) {
        if (!catchUp()) return false;
        *value = slots[reading];
        return true;
    }

    // Reader: the newest value, or the default before the first.
    const T &latest() {
        catchUp();
        return slots[reading];
    }

private:
    static constexpr unsigned kSlot = 3;  // the bits of `between` that name a slot
    static constexpr unsigned kFresh = 4; // the slot between was published, not yet read

    // Swaps the reader's slot for a fresh one between; false when there is none.
    bool catchUp() {
        if ((between.load(std::memory_order_acquire) & kFresh) == 0) return false;
        reading = between.exchange(reading, std::memory_order_acq_rel) & kSlot;
        return true;
    }

    T slots[3] = {};
    unsigned writing = 0;             // the writer's
    std::atomic<unsigned> between{1}; // either's, by exchange only
    unsigned reading = 2;             // the reader's
};

} // namespace simhaptics
