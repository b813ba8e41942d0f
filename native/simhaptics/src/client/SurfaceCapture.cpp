#include "client/SurfaceCapture.h"

#include "client/Matrix4.h"

#include <GL/gl.h>

#include <algorithm>
#include <limits>

namespace simhaptics {

namespace {

constexpr float kUncovered = std::numeric_limits<float>::quiet_NaN();
constexpr float kClearedDepth = 1.0f; // glClear's default: nothing drawn there

Matrix4 currentMatrix(GLenum which) {
    Matrix4 m{};
    glGetDoublev(which, m.data());
    return m;
}

// The grid position of view x, y (at z = 0) under clip = viewProjection * view.
DepthSurface::ViewToGrid gridOf(const Matrix4 &viewProjection, int width, int height) {
    // Window column = (ndc x + 1) * width / 2, ndc x = row 0 of the matrix.
    const double sx = width / 2.0;
    const double sy = height / 2.0;
    DepthSurface::ViewToGrid grid;
    grid.xx = viewProjection[0] * sx;
    grid.xy = viewProjection[4] * sx;
    grid.x0 = (viewProjection[12] + 1.0) * sx;
    grid.yx = viewProjection[1] * sy;
    grid.yy = viewProjection[5] * sy;
    grid.y0 = (viewProjection[13] + 1.0) * sy;
    return grid;
}

// Turns each pixel's depth, in place, into its front-surface z, unprojected through
// `unproject`, or NaN where nothing was drawn; one pass, which also measures the extent.
// Only the matrix's z and w rows matter.
DepthSurface::Extent depthToHeights(std::vector<float> &values, const Matrix4 &unproject, int width,
                                    int height) {
    DepthSurface::Extent extent;
    const double dx = 2.0 / width;
    const double dy = 2.0 / height;
    for (int row = 0; row < height; ++row) {
        const double ndcY = (row + 0.5) * dy - 1.0;
        const double zRow = unproject[6] * ndcY + unproject[14];
        const double wRow = unproject[7] * ndcY + unproject[15];
        float *pixel = values.data() + static_cast<std::size_t>(row) * width;
        for (int column = 0; column < width; ++column, ++pixel) {
            if (!(*pixel < kClearedDepth)) {
                *pixel = kUncovered;
                continue;
            }
            const double ndcX = (column + 0.5) * dx - 1.0;
            const double ndcZ = 2.0 * *pixel - 1.0;
            const double z = unproject[2] * ndcX + unproject[10] * ndcZ + zRow;
            const double w = unproject[3] * ndcX + unproject[11] * ndcZ + wRow;
            *pixel = static_cast<float>(z / w);
            extent.include(*pixel);
        }
    }
    return extent;
}

} // namespace

DepthSurface captureSurface(HLuint shape) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = std::max(viewport[2], 0);
    const int height = std::max(viewport[3], 0);
    const Matrix4 viewProjection =
        multiply(currentMatrix(GL_PROJECTION_MATRIX), currentMatrix(GL_MODELVIEW_MATRIX));
    Matrix4 unproject{};
    if (width == 0 || height == 0 || !invert(viewProjection, &unproject))
        return DepthSurface(shape, 0, 0, DepthSurface::ViewToGrid{}, {});

    // Uncovered where the read leaves anything unwritten, never a wall at the near plane.
    std::vector<float> values(static_cast<std::size_t>(width) * height, kClearedDepth);
    // The client's own pixel-store settings stay as they were.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(viewport[0], viewport[1], width, height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 values.data());
    glPopClientAttrib();
    const DepthSurface::Extent extent = depthToHeights(values, unproject, width, height);
    return DepthSurface(shape, width, height, gridOf(viewProjection, width, height),
                        std::move(values), extent);
}

} // namespace simhaptics
