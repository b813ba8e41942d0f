/*
 * Reads, multiplies and inverts column-major 4 x 4 matrices, the arithmetic that takes a depth
 * back to a view z.
 */
#include "capture/Matrix4.h"

#include <cmath>

namespace simhaptics {

Matrix4 currentMatrix(GLenum which) {
    Matrix4 m{};
    glGetDoublev(which, m.data());
    return m;
}

Matrix4 multiply(const Matrix4 &a, const Matrix4 &b) {
    Matrix4 product{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            // Row r of `a` times column c of `b`: the product applies `b` to a vector first, then
            // `a`.
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            product[c * 4 + r] = sum;
        }
    return product;
}

bool invert(const Matrix4 &m, Matrix4 *inverse) {
    // Gauss-Jordan elimination with partial pivoting on [m | I].
    double work[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            work[r][c] = m[c * 4 + r];
            work[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(work[r][c]) > std::fabs(work[pivot][c])) pivot = r;
        // The largest candidate is zero, so no row can clear this column.
        if (work[pivot][c] == 0.0) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(work[c][k], work[pivot][k]);
        const double scale = 1.0 / work[c][c];
        for (int k = 0; k < 8; ++k) work[c][k] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == c || work[r][c] == 0.0) continue;
            // Copied before the loop, which overwrites work[r][c] when k reaches c.
            const double factor = work[r][c];
            for (int k = 0; k < 8; ++k) work[r][k] -= factor * work[c][k];
        }
    }
    // The left half is now the identity and the right half the inverse; writing only here leaves
    // `inverse` untouched on failure.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) (*inverse)[c * 4 + r] = work[r][c + 4];
    return true;
}

} // namespace simhaptics
