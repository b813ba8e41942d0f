#include "client/SurfaceCapture.h"

#include "client/Matrix4.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace simhaptics {

namespace {

constexpr GLuint kClearedDepthBits = 0xFFFFFFFFu; // glClear's default depth, 1.0
// Put where a read is to write, to see whether it did: a depth a hair off the near
// plane, which shapes seldom have.
constexpr GLuint kUnwrittenMark = 1;
// Small enough that a band stays in the cache between its read and its pass [pixels].
constexpr std::size_t kBandPixels = 64 * 1024;
// Unsigned normalised depth to [0, 1], as OpenGL turns it into a float.
constexpr double kDepthScale = 1.0 / 4294967295.0;

// A depth read as an integer, as the float a GL_FLOAT read gives for it: the same
// heights come out, to the bit, as when the buffer was read as floats.
float depthValue(GLuint depth) { return static_cast<float>(depth * kDepthScale); }

// The least integer depth that reads as 1.0, glClear's: from there on nothing was drawn.
GLuint firstClearedDepth() {
    static const GLuint first = [] {
        GLuint low = 0;
        GLuint high = kClearedDepthBits;
        while (low < high) {
            const GLuint middle = low + (high - low) / 2;
            if (depthValue(middle) < 1.0f)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }();
    return first;
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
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

bool sameGrid(const DepthSurface &surface, int width, int height,
              const DepthSurface::ViewToGrid &grid) {
    const DepthSurface::ViewToGrid &other = surface.viewToGrid();
    return surface.columns() == width && surface.rows() == height &&
           std::memcmp(&grid, &other, sizeof grid) == 0;
}

// A pixel's depth to its front-surface z through the inverse of the view projection,
// in double; only the matrix's z and w rows matter.
class Unprojection {
public:
    Unprojection(const Matrix4 &inverse, int width, int height)
        : matrix(&inverse), dx(2.0 / width), dy(2.0 / height) {}

    // The same, for the pixels of `row`.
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
        const double ndcX = (column + 0.5) * dx - 1.0;
        const double ndcZ = 2.0 * depth - 1.0;
        const double z = u[2] * ndcX + u[10] * ndcZ + zRow;
        const double w = u[3] * ndcX + u[11] * ndcZ + wRow;
        return static_cast<float>(z / w);
    }

private:
    const Matrix4 *matrix; // the inverse view projection, which outlives this
    double dx, dy;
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

    DepthOnly(const Matrix4 &inverse, int width, int height)
        : scale(inverse[10]), offset(inverse[14]), general(inverse, width, height) {}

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

using Span = SurfaceCapture::Span;
using Extent = DepthSurface::Extent;

constexpr int kScanBlock = 16; // [pixels] looked at together while no depth is drawn

// Whether all of `depth[0 .. kScanBlock)` are exactly glClear's: a test the compiler makes
// a few vector instructions of.
bool blockCleared(const GLuint *depth) {
    GLuint all = kClearedDepthBits;
    for (int k = 0; k < kScanBlock; ++k) all &= depth[k];
    return all == kClearedDepthBits;
}

// The covered span of one row of depths; whole blocks of cleared depth are passed over
// at once, since most of a row is usually empty.
Span coveredSpan(const GLuint *depth, int width) {
    const GLuint cleared = firstClearedDepth();
    int first = 0;
    while (first + kScanBlock <= width && blockCleared(depth + first)) first += kScanBlock;
    while (first < width && depth[first] >= cleared) ++first;
    if (first == width) return {};
    int last = width;
    while (last - kScanBlock > first && blockCleared(depth + last - kScanBlock)) last -= kScanBlock;
    while (depth[last - 1] >= cleared) --last;
    return {first, last};
}

bool isEmpty(const Span &span) { return span.first == span.last; }

// The least span holding both.
Span hull(const Span &a, const Span &b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

void include(Extent *extent, const Extent &more) {
    extent->covered += more.covered;
    extent->lowest = std::min(extent->lowest, more.lowest);
    extent->highest = std::max(extent->highest, more.highest);
}

bool sameDepths(const GLuint *a, const GLuint *b, int from, int to) {
    return std::memcmp(a + from, b + from, static_cast<std::size_t>(to - from) * sizeof *a) == 0;
}

std::array<double, 8> depthToZOf(const Matrix4 &u) {
    return {u[2], u[3], u[6], u[7], u[10], u[11], u[14], u[15]};
}

// Columns [from, to) of a row: each pixel's depth to a height, NaN where nothing was
// drawn, into `heights`, and their extent, in one pass. True when a height differs from
// `before` (the last surface's, or `heights` itself when it holds them already: then
// only what differs is written), or when there is nothing to compare with. Locals, not
// members, so that nothing is read back from memory a height store might have written.
template <typename ToHeight>
bool convertColumns(const GLuint *depth, int from, int to, const ToHeight &toHeight, float *heights,
                    const float *before, Extent *extent) {
    const GLuint cleared = firstClearedDepth();
    const bool inPlace = before == heights;
    bool changed = before == nullptr;
    std::size_t covered = 0;
    float lowest = extent->lowest;
    float highest = extent->highest;
    for (int column = from; column < to; ++column) {
        float z = DepthSurface::kUncovered;
        if (depth[column] < cleared) {
            z = toHeight(column, depthValue(depth[column]));
            ++covered;
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
        const bool differs = before == nullptr || bitsOf(before[column]) != bitsOf(z);
        changed = changed || differs;
        if (differs || !inPlace) heights[column] = z;
    }
    *extent = {extent->covered + covered, lowest, highest};
    return changed;
}

// What a capture knows before it makes its rows.
struct Plan {
    int width;
    bool known;            // the source's depths made the last surface: equal depths, equal heights
    bool inPlace;          // the height map holds the last surface already
    const GLuint *cleared; // a row of glClear's depth
};

// One row of the height map, from its depths: kept where the depths are those the last
// surface was made from, else converted; the source's row (`sourceDepths`, `span`,
// `extent`) then takes the new one's. `before`: the last surface's row (the map's own in
// place), or nullptr where there is none like it. True when a height changed.
template <typename ToHeight>
bool makeRow(const Plan &plan, const GLuint *depth, const ToHeight &toHeight, float *heights,
             const float *before, GLuint *sourceDepths, Span *span, Extent *extent) {
    // Nothing drawn outside the last span, and the same depths inside it.
    if (plan.known && sameDepths(depth, plan.cleared, 0, span->first) &&
        sameDepths(depth, plan.cleared, span->last, plan.width) &&
        sameDepths(depth, sourceDepths, span->first, span->last)) {
        if (!plan.inPlace) std::copy_n(before, plan.width, heights);
        return false;
    }
    const Span drawn = coveredSpan(depth, plan.width);
    // Where the map held the last surface, every cell outside both spans is uncovered in
    // both.
    const Span touched = plan.inPlace && plan.known ? hull(drawn, *span) : Span{0, plan.width};
    *extent = Extent{};
    const bool changed =
        convertColumns(depth, touched.first, touched.last, toHeight, heights, before, extent);
    std::copy(depth + drawn.first, depth + drawn.last, sourceDepths + drawn.first);
    *span = drawn;
    return changed;
}

// Rows of the depth buffer into `depths`, uncovered wherever the read leaves a pixel
// unwritten (the part of a viewport outside the window), never a wall at the near plane.
// A read writes all of them or, clipped, a rectangle that leaves a first or last pixel
// out: only then, or when a depth is the mark itself, are they read again over glClear's
// depth, which spares filling every band first.
void readBand(GLint x, GLint y, int width, int rows, GLuint *depths) {
    const std::size_t count = static_cast<std::size_t>(rows) * width;
    depths[0] = depths[count - 1] = kUnwrittenMark;
    glReadPixels(x, y, width, rows, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths);
    if (depths[0] != kUnwrittenMark && depths[count - 1] != kUnwrittenMark) return;
    std::fill_n(depths, count, kClearedDepthBits);
    glReadPixels(x, y, width, rows, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths);
}

} // namespace

SurfaceCapture::Source &SurfaceCapture::sourceOf(HLuint shape) {
    ++captures;
    auto found = std::find_if(sources.begin(), sources.end(),
                              [shape](const Source &s) { return s.shape == shape; });
    if (found == sources.end() && sources.size() < kMostSources) {
        sources.emplace_back();
        found = sources.end() - 1;
    } else if (found == sources.end()) {
        found = std::min_element(sources.begin(), sources.end(),
                                 [](const Source &a, const Source &b) { return a.used < b.used; });
        found->revision = 0; // describes no surface now
    }
    found->shape = shape;
    found->used = captures;
    return *found;
}

DepthSurface SurfaceCapture::capture(HLuint shape, const DepthSurface *previous,
                                     DepthSurface recycled) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = std::max(viewport[2], 0);
    const int height = std::max(viewport[3], 0);
    const Matrix4 viewProjection =
        multiply(currentMatrix(GL_PROJECTION_MATRIX), currentMatrix(GL_MODELVIEW_MATRIX));
    Matrix4 unproject{};
    if (width == 0 || height == 0 || !invert(viewProjection, &unproject)) {
        DepthSurface empty(shape, 0, 0, DepthSurface::ViewToGrid{}, {});
        const bool same =
            previous != nullptr && sameGrid(*previous, 0, 0, DepthSurface::ViewToGrid{});
        empty.setRevision(same ? previous->revision() : ++revisions);
        return empty;
    }

    const DepthSurface::ViewToGrid grid = gridOf(viewProjection, width, height);
    const std::array<double, 8> depthToZ = depthToZOf(unproject);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    Source &source = sourceOf(shape);
    const bool comparable = previous != nullptr && sameGrid(*previous, width, height, grid);
    // The source made the last surface, through the same unprojection: equal depths
    // give it equal heights.
    const bool known =
        comparable && source.revision == previous->revision() && source.depthToZ == depthToZ;
    // Equal revisions of one shape mean equal heights: the recycled map then holds the
    // last surface already.
    const bool inPlace = comparable && recycled.shape() == shape &&
                         recycled.revision() == previous->revision() &&
                         sameGrid(recycled, width, height, grid);
    std::vector<float> heights = std::move(recycled).takeHeights();
    heights.resize(pixels);
    const float *before = !comparable ? nullptr
                          : inPlace   ? heights.data()
                                      : previous->heightMap().data();
    if (!known) {
        source.depths.resize(pixels);
        source.spans.resize(static_cast<std::size_t>(height));
        source.extents.resize(static_cast<std::size_t>(height));
    }
    clearedRow.resize(static_cast<std::size_t>(width), kClearedDepthBits);
    const Plan plan{width, known, inPlace, clearedRow.data()};

    bool changed = false;
    const bool depthOnly = DepthOnly::fits(unproject);
    const DepthOnly depthOnlyZ(unproject, width, height);
    const Unprojection generalZ(unproject, width, height);
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandPixels / width));
    band.resize(static_cast<std::size_t>(bandRows) * width);
    // The client's own pixel-store settings stay as they were.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    for (int firstRow = 0; firstRow < height; firstRow += bandRows) {
        const int rows = std::min(bandRows, height - firstRow);
        readBand(viewport[0], viewport[1] + firstRow, width, rows, band.data());
        for (int row = firstRow; row < firstRow + rows; ++row) {
            const GLuint *depth = band.data() + static_cast<std::size_t>(row - firstRow) * width;
            const std::size_t start = static_cast<std::size_t>(row) * width;
            const std::size_t at = static_cast<std::size_t>(row);
            float *rowHeights = heights.data() + start;
            const float *rowBefore = before != nullptr ? before + start : nullptr;
            GLuint *rowSource = source.depths.data() + start;
            changed |= depthOnly
                           ? makeRow(plan, depth, depthOnlyZ.atRow(row), rowHeights, rowBefore,
                                     rowSource, &source.spans[at], &source.extents[at])
                           : makeRow(plan, depth, generalZ.atRow(row), rowHeights, rowBefore,
                                     rowSource, &source.spans[at], &source.extents[at]);
        }
    }
    glPopClientAttrib();

    Extent extent;
    for (const Extent &rowExtent : source.extents) include(&extent, rowExtent);
    source.depthToZ = depthToZ;
    source.revision = changed || !comparable ? ++revisions : previous->revision();
    DepthSurface captured(shape, width, height, grid, std::move(heights), extent);
    captured.setRevision(source.revision);
    return captured;
}

} // namespace simhaptics
