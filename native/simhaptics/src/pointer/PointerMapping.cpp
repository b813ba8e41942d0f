#include "pointer/PointerMapping.h"

#include <algorithm>
#include <cmath>

namespace simhaptics {

namespace {

constexpr double kPixelCentre = 0.5; // the pointer's pixel is seen at its centre

// Below this a 2 x 2 determinant counts as zero: the plane z = 0 is seen edge on.
constexpr double kSingular = 1e-12;

int outside(int at, int size) { return at < 0 ? -1 : (at >= size ? 1 : 0); }

} // namespace

PointerInView pointerInView(const PointerState &pointer, const Viewport &viewport,
                            const Matrix4 &projection, const Matrix4 &modelView) {
    PointerInView found;
    found.outsideX = outside(pointer.x, pointer.windowWidth);
    // The window system counts rows down from the top, GL up from the bottom.
    found.outsideY = -outside(pointer.y, pointer.windowHeight);
    if (viewport.width <= 0 || viewport.height <= 0 || pointer.windowHeight <= 0) return found;

    const double column = pointer.x + kPixelCentre;
    const double row = pointer.windowHeight - (pointer.y + kPixelCentre);
    const double ndcX = 2.0 * (column - viewport.x) / viewport.width - 1.0;
    const double ndcY = 2.0 * (row - viewport.y) / viewport.height - 1.0;

    // clip = m * (x, y, 0, 1) with ndc = clip / w: two equations, linear in x and y.
    const Matrix4 m = multiply(projection, modelView);
    const double a = m[0] - ndcX * m[3], b = m[4] - ndcX * m[7], e = ndcX * m[15] - m[12];
    const double c = m[1] - ndcY * m[3], d = m[5] - ndcY * m[7], f = ndcY * m[15] - m[13];
    const double determinant = a * d - b * c;
    if (std::fabs(determinant) < kSingular) return found;
    const double x = (e * d - b * f) / determinant;
    const double y = (a * f - e * c) / determinant;
    // Behind the eye of a perspective view: not a point that the window shows.
    if (m[3] * x + m[7] * y + m[15] <= 0) return found;
    found.mapped = true;
    found.x = x;
    found.y = y;
    return found;
}

} // namespace simhaptics
