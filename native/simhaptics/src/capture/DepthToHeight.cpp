/*
 * Finds by bisection where integer depths start to read as 1.0, and picks the matrix entries that
 * heights depend on.
 */
#include "capture/DepthToHeight.h"

namespace simhaptics {

GLuint firstClearedDepth() {
    static const GLuint first = [] {
        GLuint low = 0;
        GLuint high = kClearedDepthBits;
        while (low < high) {
            const GLuint middle = low + (high - low) / 2;
            // Rounding to float makes roughly the top hundred integers read 1.0 too.
            if (depthValue(middle) < 1.0f)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }();
    return first;
}

std::array<double, 8> depthToZOf(const Matrix4 &u) {
    return {u[2], u[3], u[6], u[7], u[10], u[11], u[14], u[15]};
}

} // namespace simhaptics
