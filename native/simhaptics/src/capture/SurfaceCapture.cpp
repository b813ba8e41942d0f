#include "capture/SurfaceCapture.h"

#include "capture/Matrix4.h"
#include "pointer/WindowPointer.h"

#include <algorithm>
#include <array>
#include <cmath>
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
// Of the viewport's pixels, the most a region reads before the whole viewport is read:
// one in this many.
constexpr std::size_t kMostRegionShare = 2;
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

using Region = DepthSurface::Region;

// The pixels of a `width` x `height` viewport that hold `cover` under `grid`, kMargin
// more on each side, within the viewport.
Region regionOf(const ViewBox &cover, int margin, const DepthSurface::ViewToGrid &grid, int width,
                int height) {
    double uMin = HUGE_VAL, uMax = -HUGE_VAL, vMin = HUGE_VAL, vMax = -HUGE_VAL;
    for (const double x : {cover.xMin, cover.xMax})
        for (const double y : {cover.yMin, cover.yMax}) {
            const double u = grid.xx * x + grid.xy * y + grid.x0;
            const double v = grid.yx * x + grid.yy * y + grid.y0;
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    // Clamped in double first: a box far off the viewport makes no integer overflow.
    const auto first = [margin](double at, int size) {
        return static_cast<int>(std::clamp(std::floor(at) - margin, 0.0, double(size)));
    };
    const auto end = [margin](double at, int size) {
        return static_cast<int>(std::clamp(std::floor(at) + 1 + margin, 0.0, double(size)));
    };
    const int column = first(uMin, width);
    const int row = first(vMin, height);
    return Region{column, row, std::max(0, end(uMax, width) - column),
                  std::max(0, end(vMax, height) - row)};
}

// Room for `count`: what is there is kept, but given back when it is far more than the
// region needs now, so that what is kept follows the region while a region that changes
// its size a little seldom reallocates. False when the contents went with it.
template <typename T> bool fitRoom(std::vector<T> *room, std::size_t count, const T &fill = T{}) {
    constexpr std::size_t kSpareFactor = 3;
    constexpr std::size_t kLeastKept = 4096;
    if (room->capacity() > kSpareFactor * count && room->capacity() > kLeastKept) {
        std::vector<T>(count, fill).swap(*room);
        return false;
    }
    room->resize(count, fill);
    return true;
}

// Of two regions, what both hold; empty when they do not meet.
Region overlapOf(const Region &a, const Region &b) {
    const int column = std::max(a.column, b.column);
    const int row = std::max(a.row, b.row);
    const int columnEnd = std::min(a.column + a.columns, b.column + b.columns);
    const int rowEnd = std::min(a.row + a.rows, b.row + b.rows);
    return Region{column, row, std::max(0, columnEnd - column), std::max(0, rowEnd - row)};
}

// The same heights, to the bit, wherever both surfaces' regions hold them.
bool sameWhereBothHold(const DepthSurface &before, const Region &region, const float *heights) {
    const Region both = overlapOf(before.region(), region);
    const Region &old = before.region();
    for (int row = both.row; row < both.row + both.rows; ++row) {
        const float *a = before.heightMap().data() +
                         static_cast<std::size_t>(row - old.row) * old.columns +
                         (both.column - old.column);
        const float *b = heights + static_cast<std::size_t>(row - region.row) * region.columns +
                         (both.column - region.column);
        if (std::memcmp(a, b, static_cast<std::size_t>(both.columns) * sizeof *a) != 0)
            return false;
    }
    return true;
}

// A pixel's depth to its front-surface z through the inverse of the view projection,
// in double; only the matrix's z and w rows matter.
class Unprojection {
public:
    // Columns are counted from `firstColumn` of the viewport.
    Unprojection(const Matrix4 &inverse, int width, int height, int firstColumn)
        : matrix(&inverse), dx(2.0 / width), dy(2.0 / height), offset(firstColumn) {}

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

// What each row of a capture is made with.
struct RowPlan {
    int width;             // [px] of the region
    bool known;            // the source's depths made the last surface: equal depths, equal heights
    bool inPlace;          // the height map holds the last surface already
    const GLuint *cleared; // a row of glClear's depth
};

// One row of the height map, from its depths: kept where the depths are those the last
// surface was made from, else converted; the source's row (`sourceDepths`, `span`,
// `extent`) then takes the new one's. `before`: the last surface's row (the map's own in
// place), or nullptr where there is none like it. True when a height changed.
template <typename ToHeight>
bool makeRow(const RowPlan &plan, const GLuint *depth, const ToHeight &toHeight, float *heights,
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

namespace {

// The current window against the largest viewport the GL has; nothing found where no
// window is current.
SurfaceCapture::Unrenderable unrenderableDrawable() {
    SurfaceCapture::Unrenderable found;
    if (!readDrawableSize(&found.width, &found.height)) return found;
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    found.mostWidth = most[0];
    found.mostHeight = most[1];
    found.found = most[0] > 0 && most[1] > 0 && (found.width > most[0] || found.height > most[1]);
    return found;
}

} // namespace

std::size_t SurfaceCapture::keptBytes(HLuint shape) const {
    for (const Source &source : sources)
        if (source.shape == shape)
            return source.depths.capacity() * sizeof(GLuint) +
                   source.spans.capacity() * sizeof(Span) +
                   source.extents.capacity() * sizeof(Extent);
    return 0;
}

struct SurfaceCapture::Plan {
    HLuint shape = 0;
    GLint x = 0, y = 0; // [px] the window position of the region's lower left pixel
    int width = 0;      // [px] of the viewport
    int height = 0;
    Region region; // read
    DepthSurface::ViewToGrid grid;
    Matrix4 unproject{}; // the inverse view projection
    std::array<double, 8> depthToZ{};
    bool comparable = false;  // `previous` has the same grid and region: row by row alike
    bool overlapping = false; // `previous` has the same grid, another region: alike where both read
    bool known = false;       // the source's depths made `previous`: equal depths, equal heights
    bool inPlace = false;     // the recycled height map holds `previous` already
    const float *before = nullptr; // the heights rows are compared with: `previous`'s, the
                                   // map's own in place, or none
};

// What is read, and what of the last capture can be trusted for it.
bool SurfaceCapture::plan(HLuint shape, const DepthSurface *previous, const DepthSurface &recycled,
                          const ViewBox *cover, Plan *made) {
    Plan &plan = *made;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    plan.shape = shape;
    plan.width = std::max(viewport[2], 0);
    plan.height = std::max(viewport[3], 0);
    const Matrix4 viewProjection =
        multiply(currentMatrix(GL_PROJECTION_MATRIX), currentMatrix(GL_MODELVIEW_MATRIX));
    if (plan.width == 0 || plan.height == 0 || !invert(viewProjection, &plan.unproject))
        return false;
    plan.grid = gridOf(viewProjection, plan.width, plan.height);
    plan.depthToZ = depthToZOf(plan.unproject);
    const Region whole{0, 0, plan.width, plan.height};
    plan.region = cover != nullptr && !cover->empty()
                      ? regionOf(*cover, kMargin, plan.grid, plan.width, plan.height)
                      : whole;
    // A region that moves is converted whole each frame, where the whole viewport, read
    // again, keeps every row whose depths stayed: past a share of it the whole is cheaper.
    if (plan.region.pixels() * kMostRegionShare > whole.pixels()) plan.region = whole;
    plan.x = viewport[0] + plan.region.column;
    plan.y = viewport[1] + plan.region.row;

    const bool sameViewport =
        previous != nullptr && sameGrid(*previous, plan.width, plan.height, plan.grid);
    plan.comparable = sameViewport && previous->region() == plan.region;
    plan.overlapping = sameViewport && !plan.comparable;
    // Equal revisions of one shape over one region mean equal heights.
    plan.inPlace = plan.comparable && recycled.shape() == shape &&
                   recycled.revision() == previous->revision() &&
                   sameGrid(recycled, plan.width, plan.height, plan.grid) &&
                   recycled.region() == plan.region;
    return true;
}

// The region, a band of rows at a time: each row made by makeRow into `heights`. True
// when a height differs from the one compared with, or there was none.
bool SurfaceCapture::readRows(const Plan &plan, Source &source, float *heights) {
    const Region &region = plan.region;
    const int width = region.columns;
    if (width == 0 || region.rows == 0) return false;
    const RowPlan rows{width, plan.known, plan.inPlace, clearedRow.data()};
    const bool depthOnly = DepthOnly::fits(plan.unproject);
    const DepthOnly depthOnlyZ(plan.unproject, plan.width, plan.height, region.column);
    const Unprojection generalZ(plan.unproject, plan.width, plan.height, region.column);
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandPixels / width));
    band.resize(static_cast<std::size_t>(bandRows) * width);
    bool changed = false;
    // The client's own pixel-store settings stay as they were.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    for (int firstRow = 0; firstRow < region.rows; firstRow += bandRows) {
        const int count = std::min(bandRows, region.rows - firstRow);
        readBand(plan.x, plan.y + firstRow, width, count, band.data());
        for (int row = firstRow; row < firstRow + count; ++row) {
            const GLuint *depth = band.data() + static_cast<std::size_t>(row - firstRow) * width;
            const std::size_t start = static_cast<std::size_t>(row) * width;
            const std::size_t at = static_cast<std::size_t>(row);
            const int viewportRow = region.row + row;
            float *rowHeights = heights + start;
            const float *rowBefore = plan.before != nullptr ? plan.before + start : nullptr;
            GLuint *rowSource = source.depths.data() + start;
            changed |= depthOnly
                           ? makeRow(rows, depth, depthOnlyZ.atRow(viewportRow), rowHeights,
                                     rowBefore, rowSource, &source.spans[at], &source.extents[at])
                           : makeRow(rows, depth, generalZ.atRow(viewportRow), rowHeights,
                                     rowBefore, rowSource, &source.spans[at], &source.extents[at]);
        }
    }
    glPopClientAttrib();
    return changed;
}

// The surface and its revision: the last one's where nothing it holds changed.
DepthSurface SurfaceCapture::finish(const Plan &plan, const DepthSurface *previous, Source &source,
                                    std::vector<float> heights, bool changed) {
    Extent extent;
    for (const Extent &rowExtent : source.extents) include(&extent, rowExtent);
    const bool same = plan.comparable
                          ? !changed
                          : plan.overlapping &&
                                overlapOf(previous->region(), plan.region).pixels() > 0 &&
                                sameWhereBothHold(*previous, plan.region, heights.data());
    source.depthToZ = plan.depthToZ;
    source.revision = same ? previous->revision() : ++revisions;
    DepthSurface captured(plan.shape, plan.width, plan.height, plan.grid, plan.region,
                          std::move(heights), extent);
    captured.setRevision(source.revision);
    return captured;
}

DepthSurface SurfaceCapture::capture(HLuint shape, const DepthSurface *previous,
                                     DepthSurface recycled, const ViewBox *cover) {
    Plan made;
    unrenderable = unrenderableDrawable();
    if (unrenderable.found || !plan(shape, previous, recycled, cover, &made)) {
        DepthSurface empty(shape, 0, 0, DepthSurface::ViewToGrid{}, {});
        const bool same =
            previous != nullptr && sameGrid(*previous, 0, 0, DepthSurface::ViewToGrid{});
        empty.setRevision(same ? previous->revision() : ++revisions);
        return empty;
    }
    Source &source = sourceOf(shape);
    // The source made the last surface, through the same unprojection: equal depths give
    // it equal heights.
    made.known = made.comparable && source.revision == previous->revision() &&
                 source.depthToZ == made.depthToZ;
    const std::size_t pixels = made.region.pixels();
    std::vector<float> heights = std::move(recycled).takeHeights();
    made.inPlace = fitRoom(&heights, pixels) && made.inPlace;
    made.before = !made.comparable ? nullptr
                  : made.inPlace   ? heights.data()
                                   : previous->heightMap().data();
    if (!made.known) {
        fitRoom(&source.depths, pixels);
        fitRoom(&source.spans, static_cast<std::size_t>(made.region.rows));
        fitRoom(&source.extents, static_cast<std::size_t>(made.region.rows));
    }
    fitRoom(&clearedRow, static_cast<std::size_t>(made.region.columns), kClearedDepthBits);
    const bool changed = readRows(made, source, heights.data());
    return finish(made, previous, source, std::move(heights), changed);
}

} // namespace simhaptics
