// What a capture keeps of each shape between its captures, so that a row whose depths
// did not change is neither converted nor written again: the depths the shape's last
// surface was made from, each row's covered span and extent, the unprojection and the
// surface's revision. A row that differs is made in one pass into heights, its extent and
// whether any height changed. Kept for the few shapes captured last. Client thread only.
#pragma once

#include "capture/DepthToHeight.h"
#include "shared/DepthSurface.h"

#include <HL/hl.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace simhaptics {

// Of one row of the grid: the columns from its first covered pixel to its last,
// [first, last), empty when first == last; every pixel outside is uncovered.
struct Span {
    int first = 0;
    int last = 0;

    bool empty() const { return first == last; }
};

// The covered span of a row of `width` depths: those below glClear's.
Span coveredSpan(const GLuint *depth, int width);

// What the last capture of a shape was made from.
struct RowSource {
    HLuint shape = 0;
    std::uint64_t used = 0;                    // the capture that last used it
    std::uint64_t revision = 0;                // of the surface made; 0: none
    std::array<double, 8> depthToZ{};          // the unprojection's z and w rows
    std::vector<GLuint> depths;                // of the region, row by row; meaningful
                                               // inside each row's span
    std::vector<Span> spans;                   // one per row of the region
    std::vector<DepthSurface::Extent> extents; // one per row of the region
};

class RowCache {
public:
    // The shape's source, for a capture of it; beyond kMostSources shapes, the one
    // captured longest ago makes room, describing no surface then.
    RowSource &sourceOf(HLuint shape);

    // [bytes] kept for `shape`; 0 for one not kept.
    std::size_t keptBytes(HLuint shape) const;

    // A revision no surface had before.
    std::uint64_t nextRevision() { return ++revisions; }

    static constexpr std::size_t kMostSources = 8;

private:
    std::vector<RowSource> sources;
    std::uint64_t captures = 0;  // made
    std::uint64_t revisions = 0; // handed out
};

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

// The same heights, to the bit, wherever `before`'s region and `region` both hold them;
// false when they do not meet.
bool sameWhereBothHold(const DepthSurface &before, const DepthSurface::Region &region,
                       const float *heights);

// What each row of a capture is made with.
struct RowPlan {
    int width;             // [px] of the region
    bool known;            // the source's depths made the last surface: equal depths, equal heights
    bool inPlace;          // the height map holds the last surface already
    const GLuint *cleared; // a row of glClear's depth
};

namespace rows {

inline std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline bool sameDepths(const GLuint *a, const GLuint *b, int from, int to) {
    return std::memcmp(a + from, b + from, static_cast<std::size_t>(to - from) * sizeof *a) == 0;
}

// The least span holding both.
inline Span hull(const Span &a, const Span &b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// Columns [from, to) of a row: each pixel's depth to a height, NaN where nothing was
// drawn, into `heights`, and their extent, in one pass. True when a height differs from
// `before` (the last surface's, or `heights` itself when it holds them already: then
// only what differs is written), or when there is nothing to compare with. Locals, not
// members, so that nothing is read back from memory a height store might have written.
template <typename ToHeight>
bool convertColumns(const GLuint *depth, int from, int to, const ToHeight &toHeight, float *heights,
                    const float *before, DepthSurface::Extent *extent) {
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

} // namespace rows

// One row of the height map, from its depths: kept where the depths are those the last
// surface was made from, else converted; the source's row (`sourceDepths`, `span`,
// `extent`) then takes the new one's. `before`: the last surface's row (the map's own in
// place), or nullptr where there is none like it. True when a height changed.
template <typename ToHeight>
bool makeRow(const RowPlan &plan, const GLuint *depth, const ToHeight &toHeight, float *heights,
             const float *before, GLuint *sourceDepths, Span *span, DepthSurface::Extent *extent) {
    // Nothing drawn outside the last span, and the same depths inside it.
    if (plan.known && rows::sameDepths(depth, plan.cleared, 0, span->first) &&
        rows::sameDepths(depth, plan.cleared, span->last, plan.width) &&
        rows::sameDepths(depth, sourceDepths, span->first, span->last)) {
        if (!plan.inPlace) std::copy_n(before, plan.width, heights);
        return false;
    }
    const Span drawn = coveredSpan(depth, plan.width);
    // Where the map held the last surface, every cell outside both spans is uncovered in
    // both.
    const Span touched =
        plan.inPlace && plan.known ? rows::hull(drawn, *span) : Span{0, plan.width};
    *extent = DepthSurface::Extent{};
    const bool changed =
        rows::convertColumns(depth, touched.first, touched.last, toHeight, heights, before, extent);
    std::copy(depth + drawn.first, depth + drawn.last, sourceDepths + drawn.first);
    *span = drawn;
    return changed;
}

} // namespace simhaptics
