// A depth buffer's integers as heights: each pixel's depth unprojected to its front
// surface's view z, in double, as a GL_FLOAT read and the full inverse view projection
// give it, with a fast path for the usual orthographic view that gives the same floats.
// Pure: the capture's row loop inlines it.
#pragma once

#include "capture/Matrix4.h"

#include <GL/gl.h>

#include <array>

namespace simhaptics {

constexpr GLuint kClearedDepthBits = 0xFFFFFFFFu; // glClear's default depth, 1.0
// Unsigned normalised depth to [0, 1], as OpenGL turns it into a float.
constexpr double kDepthScale = 1.0 / 4294967295.0;

// A depth read as an integer, as the float a GL_FLOAT read gives for it: the same
// heights come out, to the bit, as when the buffer was read as floats.
inline float depthValue(GLuint depth) { return static_cast<float>(depth * kDepthScale); }

// The least integer depth that reads as 1.0, glClear's: from there on nothing was drawn.
GLuint firstClearedDepth();

// What of the inverse view projection a pixel's height depends on: its z and w rows.
// Equal for two captures, equal depths give equal heights.
std::array<double, 8> depthToZOf(const Matrix4 &inverse);

// A pixel's depth to its front-surface z through the inverse of the view projection,
// in double; only the matrix's z and w rows matter.
class Unprojection {
public:
    // Of a `width` x `height` viewport; columns are counted from its `firstColumn`.
    Unprojection(const Matrix4 &inverse, int width, int height, int firstColumn)
        : matrix(&inverse), dx(2.0 / width), dy(2.0 / height), offset(firstColumn) {}

    // The same, for the pixels of the viewport's `row`.
    Unprojection atRow(int row) const {
        const Matrix4 &u = *matrix;
        Unprojection at = *this;
        const double ndcY = (row + 0.5) * dy - 1.0;
        at.zRow = u[6] * ndcY + u[14];
        at.wRow = u[7] * ndcY + u[15];
        return at;
    }

    float operator()(int column, float depth) const {
        const Matrix4 &u = *matrix;
        const double ndcX = (column + offset + 0.5) * dx - 1.0;
        const double ndcZ = 2.0 * depth - 1.0;
        const double z = u[2] * ndcX + u[10] * ndcZ + zRow;
        const double w = u[3] * ndcX + u[11] * ndcZ + wRow;
        return static_cast<float>(z / w);
    }

private:
    const Matrix4 *matrix; // the inverse view projection, which outlives this
    double dx, dy;
    int offset; // [px]
    double zRow = 0, wRow = 0;
};

// The orthographic case with the view's z along the window's depth, where z depends on
// the depth alone and w is 1: Unprojection's arithmetic less its terms that are exactly
// zero, which gives the same floats, but for the sign of a zero height, which those
// terms can turn; a zero takes the general way.
class DepthOnly {
public:
    static bool fits(const Matrix4 &u) {
        return u[2] == 0 && u[6] == 0 && u[3] == 0 && u[7] == 0 && u[11] == 0 && u[15] == 1;
    }

    DepthOnly(const Matrix4 &inverse, int width, int height, int firstColumn)
        : scale(inverse[10]), offset(inverse[14]), general(inverse, width, height, firstColumn) {}

    DepthOnly atRow(int row) const {
        DepthOnly at = *this;
        at.general = general.atRow(row);
        return at;
    }

    float operator()(int column, float depth) const {
        const double z = scale * (2.0 * depth - 1.0) + offset;
        return z != 0 ? static_cast<float>(z) : general(column, depth);
    }

private:
    double scale, offset;
    Unprojection general;
};

} // namespace simhaptics
