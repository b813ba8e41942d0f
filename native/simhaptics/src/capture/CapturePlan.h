// What a capture reads, planned from the GL state before a row is read: the viewport's
// grid, the region of it to read and what of the shape's last surface can be trusted for
// it. Pure, apart from readGlView, so that the plan is tested without a GL context.
#pragma once

#include "capture/Matrix4.h"
#include "shared/DepthSurface.h"
#include "shared/ViewBox.h"

#include <HL/hl.h>

#include <GL/gl.h>

#include <array>

namespace simhaptics {

// What a capture takes from the GL: the viewport and the view projection.
struct GlView {
    std::array<GLint, 4> viewport{}; // x, y, width, height [px]
    Matrix4 viewProjection{};        // projection * model-view
};

// The current context's.
GlView readGlView();

struct CapturePlan {
    HLuint shape = 0;
    GLint x = 0, y = 0; // [px] the window position of the region's lower left pixel
    int width = 0;      // [px] of the viewport
    int height = 0;
    DepthSurface::Region region; // read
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

// [px] read around the box to cover: a sample reads up to 5 pixels from its own.
constexpr int kCaptureMargin = 6;

// The plan for a capture of `shape` under `view`, up to what depends on the row cache
// (`known`, `before`) and the room the heights get; false when nothing can be read (an
// empty viewport, a singular view projection). `cover`: the view box the surface must
// hold, or nullptr (or an empty box) for the whole viewport; a region of more than half
// the viewport's pixels becomes the whole viewport.
bool planCapture(const GlView &view, HLuint shape, const DepthSurface *previous,
                 const DepthSurface &recycled, const ViewBox *cover, CapturePlan *plan);

// The grid of a surface of a `width` x `height` viewport and `grid`, as `surface` has.
bool sameGrid(const DepthSurface &surface, int width, int height,
              const DepthSurface::ViewToGrid &grid);

} // namespace simhaptics
