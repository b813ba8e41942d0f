/*
 * Turns what OpenGL has just drawn into a height map that can be asked for the surface's z at a
 * view position. A capture reads the viewport's depth buffer, unprojects each drawn pixel to view
 * z with the inverse of the current matrices, and stores the result with the mapping from view x,
 * y to grid cells. Construction sums up coverage and z range once; after that, lookups and
 * comparisons use only the stored data and need no graphics context.
 */
#include "DepthSurface.h"

#include "Matrix4.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace simhaptics {

namespace {

// NaN equals nothing, itself included, so an uncovered cell must be tested with std::isnan.
constexpr float kUncovered = std::numeric_limits<float>::quiet_NaN();
constexpr float kClearedDepth = 1.0f; // glClear's default: nothing drawn there

// OpenGL fills the matrix column by column: the element at row r, column c is m[4 * c + r].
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

// Each pixel's front-surface z, unprojected from its depth through `unproject`: only
// its z and w rows are needed, and along a row only the depth term changes.
std::vector<float> heightsOf(const std::vector<float> &depth, const Matrix4 &unproject, int width,
                             int height) {
    std::vector<float> heights(depth.size(), kUncovered);
    const double dx = 2.0 / width;
    const double dy = 2.0 / height;
    for (int row = 0; row < height; ++row) {
        // Taken at the pixel's centre: with 4 rows, row 0 gives 0.5 * 0.5 - 1 = -0.75.
        const double ndcY = (row + 0.5) * dy - 1.0;
        const std::size_t first = static_cast<std::size_t>(row) * width;
        for (int column = 0; column < width; ++column) {
            const float d = depth[first + column];
            // Pixels at the cleared depth keep the NaN they were filled with.
            if (!(d < kClearedDepth)) continue;
            const double ndcX = (column + 0.5) * dx - 1.0;
            const double ndcZ = 2.0 * d - 1.0;
            const double z =
                unproject[2] * ndcX + unproject[6] * ndcY + unproject[10] * ndcZ + unproject[14];
            const double w =
                unproject[3] * ndcX + unproject[7] * ndcY + unproject[11] * ndcZ + unproject[15];
            heights[first + column] = static_cast<float>(z / w);
        }
    }
    return heights;
}

} // namespace

DepthSurface::DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                           std::vector<float> heightMap)
    : shapeId(shape), width(columns), height(rows), grid(viewToGrid),
      heights(std::move(heightMap)) {
    std::size_t covered = 0;
    lowest = std::numeric_limits<double>::infinity();
    highest = -lowest;
    for (const float z : heights) {
        if (std::isnan(z)) continue;
        ++covered;
        lowest = std::min(lowest, static_cast<double>(z));
        highest = std::max(highest, static_cast<double>(z));
    }
    // With nothing covered the bounds are still infinite; both become 0.
    if (covered == 0) lowest = highest = 0;
    const std::size_t pixels = heights.size();
    coveredFraction = pixels > 0 ? static_cast<double>(covered) / static_cast<double>(pixels) : 0;
}

DepthSurface DepthSurface::capture(HLuint shape) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = std::max(viewport[2], 0);
    const int height = std::max(viewport[3], 0);
    const Matrix4 viewProjection =
        multiply(currentMatrix(GL_PROJECTION_MATRIX), currentMatrix(GL_MODELVIEW_MATRIX));
    Matrix4 unproject{};
    // An empty viewport or a matrix without inverse gives a surface of no cells, on which every
    // lookup fails.
    if (width == 0 || height == 0 || !invert(viewProjection, &unproject))
        return DepthSurface(shape, 0, 0, ViewToGrid{}, {});

    std::vector<float> depth(static_cast<std::size_t>(width) * height);
    // The client's own pixel-store settings stay as they were.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows of 4-byte floats then follow each other without padding, as the indexing by row * width
    // expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // OpenGL returns the bottom row first, so row 0 lies at the view's lower edge.
    glReadPixels(viewport[0], viewport[1], width, height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 depth.data());
    glPopClientAttrib();
    return DepthSurface(shape, width, height, gridOf(viewProjection, width, height),
                        heightsOf(depth, unproject, width, height));
}

bool DepthSurface::heightAt(double x, double y, double *z) const {
    // Rounded down before the range check: a plain cast would turn -0.3 into column 0 and accept a
    // point outside.
    const double column = std::floor(grid.xx * x + grid.xy * y + grid.x0);
    const double row = std::floor(grid.yx * x + grid.yy * y + grid.y0);
    if (!(column >= 0 && column < width && row >= 0 && row < height)) return false;
    // The casts are valid only after the range check. On a false return, z is left unwritten.
    const float h =
        heights[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)];
    if (std::isnan(h)) return false;
    *z = h;
    return true;
}

// Compares bytes, so that uncovered cells match each other, which == on NaN would deny. The
// shape's identifier is not compared.
bool DepthSurface::sameAs(const DepthSurface &other) const {
    return width == other.width && height == other.height &&
           std::memcmp(&grid, &other.grid, sizeof grid) == 0 &&
           (heights.empty() ||
            std::memcmp(heights.data(), other.heights.data(), heights.size() * sizeof(float)) == 0);
}

} // namespace simhaptics
