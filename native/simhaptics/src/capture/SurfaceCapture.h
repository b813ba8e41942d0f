// The depth-buffer read at hlEndShape that turns what OpenGL drew into a shape's
// surface. Client thread only: it needs the current GL context.
//
// A capture reads a rectangle of the viewport, the region: the whole viewport, or, where
// the caller knows where the stylus can be until the next capture, that box and a margin.
// It costs about one read of the region. It reads the buffer's own 32-bit integers a band
// of rows at a time, into a buffer small enough to stay in the processor's cache, and
// keeps the depths each shape was last made from: a row whose depths are those of the
// shape's last surface, over the same region, has its heights too, so it is neither
// converted nor written again. A row that differs is made in one pass into heights, its
// extent and whether any height changed. What it keeps is sized by the region read; once
// its buffers have room for the region, a capture allocates nothing.
#pragma once

#include "shared/DepthSurface.h"
#include "shared/ViewBox.h"

#include <HL/hl.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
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
    std::size_t keptBytes(HLuint shape) const;

    // Whether the last capture found a drawable larger than the GL renders, whose depth
    // buffer is no drawing (the renderer has none, or crashes): it then made an empty
    // surface, nothing to touch. The sizes it found, for a line that says so [px].
    struct Unrenderable {
        bool found = false;
        int width = 0, height = 0;         // of the drawable
        int mostWidth = 0, mostHeight = 0; // GL_MAX_VIEWPORT_DIMS
    };
    const Unrenderable &lastUnrenderable() const { return unrenderable; }

    // [px] read around the box to cover: a sample reads up to 5 pixels from its own.
    static constexpr int kMargin = 6;

    // Of one row of the grid: the columns from its first covered pixel to its last,
    // [first, last), empty when first == last; every pixel outside is uncovered.
    struct Span {
        int first = 0;
        int last = 0;
    };

private:
    struct Plan; // what a capture knows before it reads a row

    // What the last capture of a shape was made from.
    struct Source {
        HLuint shape = 0;
        std::uint64_t used = 0;                    // the capture that last used it
        std::uint64_t revision = 0;                // of the surface made
        std::array<double, 8> depthToZ{};          // the unprojection's z and w rows
        std::vector<GLuint> depths;                // of the region, row by row; meaningful
                                                   // inside each row's span
        std::vector<Span> spans;                   // one per row of the region
        std::vector<DepthSurface::Extent> extents; // one per row of the region
    };

    Source &sourceOf(HLuint shape);
    bool plan(HLuint shape, const DepthSurface *previous, const DepthSurface &recycled,
              const ViewBox *cover, Plan *made);
    bool readRows(const Plan &plan, Source &source, float *heights);
    DepthSurface finish(const Plan &plan, const DepthSurface *previous, Source &source,
                        std::vector<float> heights, bool changed);

    // Of the shapes captured last; beyond this many, the one captured longest ago
    // makes room, and its next capture converts every row.
    static constexpr std::size_t kMostSources = 8;
    std::vector<Source> sources;
    std::uint64_t captures = 0;     // made
    std::vector<GLuint> band;       // one band of rows of the depth buffer
    std::vector<GLuint> clearedRow; // glClear's depth, a row of it
    std::uint64_t revisions = 0;    // handed out
    Unrenderable unrenderable;      // of the last capture
};

} // namespace simhaptics
