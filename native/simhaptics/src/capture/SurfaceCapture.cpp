/*
 * Reads a region of the depth buffer and turns it into a shape's height map, reusing what the
 * shape's last capture left behind. capture plans the region, decides which old data still holds
 * and makes room, readRows converts the region row by row, and finish adds up the extents and
 * picks the revision. The RowSource from the cache links one capture to the next: its revision and
 * depthToZ are compared before the rows are made and overwritten in finish, so that order must
 * stay.
 */
#include "capture/SurfaceCapture.h"

#include "capture/DepthToHeight.h"

#include <algorithm>

namespace simhaptics {

// The region, a band of rows at a time: each row made by makeRow into `heights`. True
// when a height differs from the one compared with, or there was none.
bool SurfaceCapture::readRows(const CapturePlan &plan, RowSource &source, float *heights) {
    const DepthSurface::Region &region = plan.region;
    const int width = region.columns;
    // An empty region has no height that could differ, so it reports no change.
    if (width == 0 || region.rows == 0) return false;
    const RowPlan rows{width, plan.known, plan.inPlace, clearedRow.data()};
    const bool depthOnly = DepthOnly::fits(plan.unproject);
    const DepthOnly depthOnlyZ(plan.unproject, plan.width, plan.height, region.column);
    const Unprojection generalZ(plan.unproject, plan.width, plan.height, region.column);
    const int bandHeight = bandRows(width);
    band.resize(static_cast<std::size_t>(bandHeight) * width);
    bool changed = false;
    // A named local, so it lives until the last band is read; a temporary would be gone before the
    // first.
    const PackedDepthRead packed;
    for (int firstRow = 0; firstRow < region.rows; firstRow += bandHeight) {
        // The last band may be shorter: 10 rows in bands of 4 are read as 4, 4 and 2.
        const int count = std::min(bandHeight, region.rows - firstRow);
        readBand(plan.x, plan.y + firstRow, width, count, band.data());
        for (int row = firstRow; row < firstRow + count; ++row) {
            const GLuint *depth = band.data() + static_cast<std::size_t>(row - firstRow) * width;
            const std::size_t start = static_cast<std::size_t>(row) * width;
            const std::size_t at = static_cast<std::size_t>(row);
            // Heights and source rows count from the region's first row, the unprojection from the
            // viewport's: with region.row 100, row 3 is unprojected as 103.
            const int viewportRow = region.row + row;
            float *rowHeights = heights + start;
            const float *rowBefore = plan.before != nullptr ? plan.before + start : nullptr;
            GLuint *rowSource = source.depths.data() + start;
            // |= does not short-circuit, so makeRow still runs for the rows after the first
            // change.
            changed |= depthOnly
                           ? makeRow(rows, depth, depthOnlyZ.atRow(viewportRow), rowHeights,
                                     rowBefore, rowSource, &source.spans[at], &source.extents[at])
                           : makeRow(rows, depth, generalZ.atRow(viewportRow), rowHeights,
                                     rowBefore, rowSource, &source.spans[at], &source.extents[at]);
        }
    }
    return changed;
}

// The surface and its revision: the last one's where nothing it holds changed.
DepthSurface SurfaceCapture::finish(const CapturePlan &plan, const DepthSurface *previous,
                                    RowSource &source, std::vector<float> heights, bool changed) {
    DepthSurface::Extent extent;
    for (const DepthSurface::Extent &row : source.extents) {
        extent.covered += row.covered;
        extent.lowest = std::min(extent.lowest, row.lowest);
        extent.highest = std::max(extent.highest, row.highest);
    }
    // Reads heights, so it must come before they are moved into the surface. Where neither
    // comparable nor overlapping holds, the surface counts as new.
    const bool same =
        plan.comparable
            ? !changed
            : plan.overlapping && sameWhereBothHold(*previous, plan.region, heights.data());
    source.depthToZ = plan.depthToZ;
    // The source and the surface get the same revision, by which the next capture can tell that
    // these depths made that surface.
    source.revision = same ? previous->revision() : cache.nextRevision();
    DepthSurface captured(plan.shape, plan.width, plan.height, plan.grid, plan.region,
                          std::move(heights), extent);
    captured.setRevision(source.revision);
    return captured;
}

DepthSurface SurfaceCapture::capture(HLuint shape, const DepthSurface *previous,
                                     DepthSurface recycled, const ViewBox *cover) {
    CapturePlan made;
    unrenderable = unrenderableDrawable();
    if (unrenderable.found || !planCapture(readGlView(), shape, previous, recycled, cover, &made)) {
        DepthSurface empty(shape, 0, 0, DepthSurface::ViewToGrid{}, {});
        const bool same =
            previous != nullptr && sameGrid(*previous, 0, 0, DepthSurface::ViewToGrid{});
        // An empty surface after an empty one is no change and keeps its revision.
        empty.setRevision(same ? previous->revision() : cache.nextRevision());
        return empty;
    }
    RowSource &source = cache.sourceOf(shape);
    // The source made the last surface, through the same unprojection: equal depths give
    // it equal heights.
    made.known = made.comparable && source.revision == previous->revision() &&
                 source.depthToZ == made.depthToZ;
    const std::size_t pixels = made.region.pixels();
    std::vector<float> heights = std::move(recycled).takeHeights();
    // fitRoom stands first so that it runs even when inPlace is already false.
    made.inPlace = fitRoom(&heights, pixels) && made.inPlace;
    // Taken after fitRoom, since resizing could move the buffer.
    made.before = !made.comparable ? nullptr
                  : made.inPlace   ? heights.data()
                                   : previous->heightMap().data();
    // A known source keeps its rows as they are, for the new depths are compared with them.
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
