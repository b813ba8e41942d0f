// The shape identifiers a device's session has handed out and not yet had back: each
// hlGenShapes reserves a run of them, each hlDeleteShapes gives a run back. Kept as runs,
// so a range of any length costs one entry. Client thread only.
#pragma once

#include <HL/hl.h>

#include <vector>

namespace simhaptics {

class ShapeIds {
public:
    // The first of `range` new identifiers, from 1 on; 0 when `range` is below 1.
    HLuint reserve(HLsizei range);

    // Gives back `range` identifiers from `first` on. False, and nothing given back, when
    // `range` is below 1 or one of them is not reserved.
    bool release(HLuint first, HLsizei range);

private:
    struct Run {
        unsigned long long first; // reserved: first up to, not including, end
        unsigned long long end;
    };
    std::vector<Run> reserved; // in increasing order, apart from one another
    HLuint next = 1;
};

} // namespace simhaptics
