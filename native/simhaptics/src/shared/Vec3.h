// A point or direction in three dimensions; the unit is given where it is used.
#pragma once

#include <cmath>

namespace simhaptics {

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

inline double distance(const Vec3 &a, const Vec3 &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

inline bool operator==(const Vec3 &a, const Vec3 &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace simhaptics
