// The fastest of several batches of one piece of work: batches of the works compared
// alternate, so that all see the same machine.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

namespace simhaptics::bench {

// The fastest batch of `rounds` calls of `work` [us per call].
struct Timing {
    double best = std::numeric_limits<double>::infinity();
    void batch(const std::function<void()> &work, int rounds) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) work();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / rounds);
    }
};

} // namespace simhaptics::bench
