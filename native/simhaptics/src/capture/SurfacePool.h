// The surfaces of the frames, made so that a running frame allocates nothing: a frame's
// surfaces are a set taken from those the servo has given back, and each capture goes
// into a height map of an older frame. Client thread only; the sets it publishes are
// read by the servo, never written once published.
#pragma once

#include "shared/DepthSurface.h"
#include "shared/Exchange.h"

#include <HL/hl.h>

#include <memory>
#include <vector>

namespace simhaptics {

class SurfacePool {
public:
    // hlBeginFrame: a frame begun again before it ended starts over, keeping its room.
    void beginFrame();

    // hlEndShape: the surface `shape` had in the last frame ended, or nullptr.
    const DepthSurface *previous(HLuint shape) const;
    // Room for a capture of `shape`: its surface from earlier in this frame (a shape
    // specified twice keeps its last), else its own older one, whose height map may be
    // equal already, else any other.
    DepthSurface room(HLuint shape, Exchange &exchange);
    // The capture, into this frame's set: in the place of the shape's earlier surface.
    void keep(DepthSurface captured);

    // hlEndFrame: this frame's surfaces replace the last frame's, for the servo too.
    void publish(Exchange &exchange);

    // The shape's surface in the frame being specified, else in the last one ended.
    const DepthSurface *latest(HLuint shape) const;

private:
    SurfaceSet &frameSet(Exchange &exchange);
    std::shared_ptr<SurfaceSet> reuseSet(Exchange &exchange);
    DepthSurface takeReusable(HLuint shape);

    std::shared_ptr<SurfaceSet> frameSurfaces;   // of the frame being specified, from its
                                                 // first shape on; nullptr before
    std::shared_ptr<const SurfaceSet> lastFrame; // of the last frame ended; also the servo's
    std::shared_ptr<const SurfaceSet> spareSet;  // given back at a publish, not yet reused
    std::vector<DepthSurface> reusable;          // of an older frame: room for captures
};

} // namespace simhaptics
