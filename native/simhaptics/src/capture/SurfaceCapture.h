// The depth-buffer read at hlEndShape that turns what OpenGL drew into a shape's
// surface. Client thread only: it needs the current GL context.
//
// A capture reads a rectangle of the viewport, the region: the whole viewport, or, where
// the caller knows where the stylus can be until the next capture, that box and a margin
// (CapturePlan). It costs about one read of the region: the buffer's own 32-bit integers,
// a band of rows at a time (DepthReadBack), each row kept or converted into heights
// (DepthToHeight) as the shape's row cache says (RowCache). What it keeps is sized by the
// region read; once its buffers have room for the region, a capture allocates nothing.
#pragma once

#include "capture/CapturePlan.h"
#include "capture/DepthReadBack.h"
#include "capture/RowCache.h"
#include "shared/DepthSurface.h"
#include "shared/ViewBox.h"

#include <HL/hl.h>

#include <GL/gl.h>

#include <vector>

namespace simhaptics {

class SurfaceCapture {
public:
    // What OpenGL has drawn into the depth buffer of the current viewport, seen through
    // the current projection and model-view matrices, as the surface of `shape`. The
    // view direction must be the view's -z axis, as under an orthographic projection:
    // the height map is along z.
    //
    // `previous`: the shape's surface in the last frame, or nullptr. `recycled`: a
    // surface no longer read by anyone, whose height map is reused for its room.
    // `cover`: the view box the surface must hold, with kMargin pixels around it, or
    // nullptr for the whole viewport. The result keeps the revision of `previous` when it
    // has the same heights on the same grid wherever both regions hold heights, and gets
    // the next one otherwise.
    DepthSurface capture(HLuint shape, const DepthSurface *previous, DepthSurface recycled,
                         const ViewBox *cover = nullptr);

    // [bytes] what the capture keeps for `shape` between its captures: the depths and
    // row spans of its last one.
    std::size_t keptBytes(HLuint shape) const { return cache.keptBytes(shape); }

    // Whether the last capture found a drawable larger than the GL renders: it then made
    // an empty surface, nothing to touch. The sizes it found, for a line that says so.
    const Unrenderable &lastUnrenderable() const { return unrenderable; }

    static constexpr int kMargin = kCaptureMargin;

private:
    bool readRows(const CapturePlan &plan, RowSource &source, float *heights);
    DepthSurface finish(const CapturePlan &plan, const DepthSurface *previous, RowSource &source,
                        std::vector<float> heights, bool changed);

    RowCache cache;
    std::vector<GLuint> band;       // one band of rows of the depth buffer
    std::vector<GLuint> clearedRow; // glClear's depth, a row of it
    Unrenderable unrenderable;      // of the last capture
};

} // namespace simhaptics
