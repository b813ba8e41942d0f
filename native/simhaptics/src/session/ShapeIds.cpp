/*
 * Keeps reserved shape identifiers as sorted half-open runs. A release leaves `next` alone, so the
 * next reserve does not reuse numbers given back.
 */
#include "session/ShapeIds.h"

#include <algorithm>

namespace simhaptics {

HLuint ShapeIds::reserve(HLsizei range) {
    if (range < 1) return 0;
    const HLuint first = next;
    next += static_cast<HLuint>(range);
    const unsigned long long end = first + static_cast<unsigned long long>(range);
    if (!reserved.empty() && reserved.back().end == first)
        reserved.back().end = end; // runs that meet are one
    else
        reserved.push_back(Run{first, end});
    return first;
}

bool ShapeIds::release(HLuint first, HLsizei range) {
    if (range < 1) return false;
    const unsigned long long end = first + static_cast<unsigned long long>(range);
    const auto run = std::find_if(reserved.begin(), reserved.end(),
                                  [first](const Run &r) { return first < r.end; });
    // With 1 to 10 reserved, the run is {1, 11}; release(4, 3) has end 7 and leaves {1, 4} and {7,
    // 11}.
    if (run == reserved.end() || first < run->first || end > run->end) return false;
    // The run splits into what lies before the range and what lies after it.
    const Run before{run->first, first};
    const Run after{end, run->end};
    auto place = reserved.erase(run);
    // `after` goes in first, so that inserting `before` at its place keeps the order.
    if (after.first < after.end) place = reserved.insert(place, after);
    if (before.first < before.end) reserved.insert(place, before);
    return true;
}

} // namespace simhaptics
