#include "capture/RowCache.h"

namespace simhaptics {

namespace {

using Region = DepthSurface::Region;

constexpr int kScanBlock = 16; // [pixels] looked at together while no depth is drawn

// Whether all of `depth[0 .. kScanBlock)` are exactly glClear's: a test the compiler makes
// a few vector instructions of.
bool blockCleared(const GLuint *depth) {
    GLuint all = kClearedDepthBits;
    for (int k = 0; k < kScanBlock; ++k) all &= depth[k];
    return all == kClearedDepthBits;
}

// Of two regions, what both hold; empty when they do not meet.
Region overlapOf(const Region &a, const Region &b) {
    const int column = std::max(a.column, b.column);
    const int row = std::max(a.row, b.row);
    const int columnEnd = std::min(a.column + a.columns, b.column + b.columns);
    const int rowEnd = std::min(a.row + a.rows, b.row + b.rows);
    return Region{column, row, std::max(0, columnEnd - column), std::max(0, rowEnd - row)};
}

} // namespace

// Whole blocks of cleared depth are passed over at once, since most of a row is usually
// empty.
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

RowSource &RowCache::sourceOf(HLuint shape) {
    ++captures;
    auto found = std::find_if(sources.begin(), sources.end(),
                              [shape](const RowSource &s) { return s.shape == shape; });
    if (found == sources.end() && sources.size() < kMostSources) {
        sources.emplace_back();
        found = sources.end() - 1;
    } else if (found == sources.end()) {
        found = std::min_element(
            sources.begin(), sources.end(),
            [](const RowSource &a, const RowSource &b) { return a.used < b.used; });
        found->revision = 0; // describes no surface now
    }
    found->shape = shape;
    found->used = captures;
    return *found;
}

std::size_t RowCache::keptBytes(HLuint shape) const {
    for (const RowSource &source : sources)
        if (source.shape == shape)
            return source.depths.capacity() * sizeof(GLuint) +
                   source.spans.capacity() * sizeof(Span) +
                   source.extents.capacity() * sizeof(DepthSurface::Extent);
    return 0;
}

bool sameWhereBothHold(const DepthSurface &before, const Region &region, const float *heights) {
    const Region both = overlapOf(before.region(), region);
    if (both.pixels() == 0) return false;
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

} // namespace simhaptics
