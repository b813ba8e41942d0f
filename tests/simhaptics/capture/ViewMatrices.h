// View projections for the capture's tests, in OpenGL's column-major order.
#pragma once

#include "capture/Matrix4.h"

namespace simhaptics {

// As glOrtho makes it.
inline Matrix4 orthoMatrix(double left, double right, double bottom, double top, double zNear,
                           double zFar) {
    Matrix4 m{};
    m[0] = 2 / (right - left);
    m[5] = 2 / (top - bottom);
    m[10] = -2 / (zFar - zNear);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(zFar + zNear) / (zFar - zNear);
    m[15] = 1;
    return m;
}

// As glFrustum makes it.
inline Matrix4 frustumMatrix(double left, double right, double bottom, double top, double zNear,
                             double zFar) {
    Matrix4 m{};
    m[0] = 2 * zNear / (right - left);
    m[5] = 2 * zNear / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(zFar + zNear) / (zFar - zNear);
    m[11] = -1;
    m[14] = -2 * zFar * zNear / (zFar - zNear);
    return m;
}

} // namespace simhaptics
