// A box of view x and y: where the stylus can be, or what a capture must cover.
#pragma once

#include "shared/Vec3.h"

#include <algorithm>
#include <limits>

namespace simhaptics {

struct ViewBox {
    double xMin = std::numeric_limits<double>::infinity(); // [view units]; empty as made
    double xMax = -std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();

    bool empty() const { return !(xMin <= xMax && yMin <= yMax); }

    void include(const Vec3 &point) {
        xMin = std::min(xMin, point.x);
        xMax = std::max(xMax, point.x);
        yMin = std::min(yMin, point.y);
        yMax = std::max(yMax, point.y);
    }
};

} // namespace simhaptics
