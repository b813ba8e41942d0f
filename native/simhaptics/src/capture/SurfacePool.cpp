#include "capture/SurfacePool.h"

#include <algorithm>

namespace simhaptics {

void SurfacePool::beginFrame() {
    if (!frameSurfaces) return;
    for (DepthSurface &surface : *frameSurfaces) reusable.push_back(std::move(surface));
    frameSurfaces->clear();
}

const DepthSurface *SurfacePool::previous(HLuint shape) const {
    return lastFrame ? findSurface(*lastFrame, shape) : nullptr;
}

DepthSurface SurfacePool::room(HLuint shape, Exchange &exchange) {
    DepthSurface *earlier = findSurface(frameSet(exchange), shape);
    // Its place stays in the set, still naming the shape, for keep.
    return earlier != nullptr ? std::move(*earlier) : takeReusable(shape);
}

void SurfacePool::keep(DepthSurface captured) {
    DepthSurface *earlier = findSurface(*frameSurfaces, captured.shape());
    if (earlier != nullptr)
        *earlier = std::move(captured);
    else
        frameSurfaces->push_back(std::move(captured));
}

void SurfacePool::publish(Exchange &exchange) {
    frameSet(exchange);
    lastFrame = frameSurfaces;
    std::shared_ptr<const SurfaceSet> unused = exchange.publishSurfaces(std::move(frameSurfaces));
    if (unused) spareSet = std::move(unused);
}

const DepthSurface *SurfacePool::latest(HLuint shape) const {
    const DepthSurface *surface = frameSurfaces ? findSurface(*frameSurfaces, shape) : nullptr;
    return surface != nullptr ? surface : previous(shape);
}

SurfaceSet &SurfacePool::frameSet(Exchange &exchange) {
    if (!frameSurfaces) frameSurfaces = reuseSet(exchange);
    return *frameSurfaces;
}

// A set the servo no longer reads, emptied, its surfaces kept as room for this frame's
// captures: the one it gave up when it took the last frame's, so that two height maps
// per shape take turns. A new one only while the servo holds both (the first frames).
std::shared_ptr<SurfaceSet> SurfacePool::reuseSet(Exchange &exchange) {
    std::shared_ptr<const SurfaceSet> given = std::move(spareSet);
    if (!given) given = exchange.takeUnusedSurfaces();
    // Written only where this thread holds the one reference: nobody else reads it then.
    if (!given || given.use_count() != 1) return std::make_shared<SurfaceSet>();
    // Every set is made mutable, on this thread; the servo only reads them.
    std::shared_ptr<SurfaceSet> set = std::const_pointer_cast<SurfaceSet>(given);
    reusable.clear();
    for (DepthSurface &surface : *set) reusable.push_back(std::move(surface));
    set->clear();
    return set;
}

DepthSurface SurfacePool::takeReusable(HLuint shape) {
    auto found = std::find_if(reusable.begin(), reusable.end(),
                              [shape](const DepthSurface &s) { return s.shape() == shape; });
    if (found == reusable.end() && !reusable.empty()) found = reusable.end() - 1;
    if (found == reusable.end()) return DepthSurface(shape, 0, 0, DepthSurface::ViewToGrid{}, {});
    DepthSurface taken = std::move(*found);
    reusable.erase(found);
    return taken;
}

} // namespace simhaptics
