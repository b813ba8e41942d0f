#include "capture/CapturePlan.h"

#include "capture/DepthToHeight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace simhaptics {

namespace {

using Region = DepthSurface::Region;

// Of the viewport's pixels, the most a region reads before the whole viewport is read:
// one in this many.
constexpr std::size_t kMostRegionShare = 2;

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

// The pixels of a `width` x `height` viewport that hold `cover` under `grid`, `margin`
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

} // namespace

GlView readGlView() {
    GlView view;
    glGetIntegerv(GL_VIEWPORT, view.viewport.data());
    view.viewProjection =
        multiply(currentMatrix(GL_PROJECTION_MATRIX), currentMatrix(GL_MODELVIEW_MATRIX));
    return view;
}

bool sameGrid(const DepthSurface &surface, int width, int height,
              const DepthSurface::ViewToGrid &grid) {
    const DepthSurface::ViewToGrid &other = surface.viewToGrid();
    return surface.columns() == width && surface.rows() == height &&
           std::memcmp(&grid, &other, sizeof grid) == 0;
}

bool planCapture(const GlView &view, HLuint shape, const DepthSurface *previous,
                 const DepthSurface &recycled, const ViewBox *cover, CapturePlan *made) {
    CapturePlan &plan = *made;
    plan.shape = shape;
    plan.width = std::max(view.viewport[2], 0);
    plan.height = std::max(view.viewport[3], 0);
    if (plan.width == 0 || plan.height == 0 || !invert(view.viewProjection, &plan.unproject))
        return false;
    plan.grid = gridOf(view.viewProjection, plan.width, plan.height);
    plan.depthToZ = depthToZOf(plan.unproject);
    const Region whole{0, 0, plan.width, plan.height};
    plan.region = cover != nullptr && !cover->empty()
                      ? regionOf(*cover, kCaptureMargin, plan.grid, plan.width, plan.height)
                      : whole;
    // A region that moves is converted whole each frame, where the whole viewport, read
    // again, keeps every row whose depths stayed: past a share of it the whole is cheaper.
    if (plan.region.pixels() * kMostRegionShare > whole.pixels()) plan.region = whole;
    plan.x = view.viewport[0] + plan.region.column;
    plan.y = view.viewport[1] + plan.region.row;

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

} // namespace simhaptics
