// A 4 x 4 matrix in OpenGL's column-major order, with what unprojecting a depth
// buffer needs.
#pragma once

#include <GL/gl.h>

#include <array>

namespace simhaptics {

using Matrix4 = std::array<double, 16>; // element (row r, column c) at [c * 4 + r]

Matrix4 multiply(const Matrix4 &a, const Matrix4 &b);

// False when `m` is singular; `inverse` is then left unchanged.
bool invert(const Matrix4 &m, Matrix4 *inverse);

// The current GL matrix `which` (GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX).
Matrix4 currentMatrix(GLenum which);

} // namespace simhaptics
