#include "client/CaptureRegion.h"

#include <algorithm>
#include <utility>

namespace simhaptics {

namespace {

// Under the real-time clock the next capture is awaited for this many of the longest
// recent frames, and this long more: a frame may come late by as much again, and the
// host may stall a little beyond.
constexpr double kLateFrames = 2.0;
constexpr double kLateSlack = 20.0; // [ms]
constexpr double kProxyReach = 2.0; // the proxy's reach, of the stylus's

// `box` as the servo's clamp to the workspace leaves it: the mapping is a uniform
// positive scale and an offset, so the clamp keeps each axis's order.
ViewBox clampedToWorkspace(const ViewBox &box, const WorkspaceMapping &mapping) {
    ViewBox clamped;
    clamped.include(mapping.toView(clampToWorkspace(mapping.toWorkspace({box.xMin, box.yMin, 0}))));
    clamped.include(mapping.toView(clampToWorkspace(mapping.toWorkspace({box.xMax, box.yMax, 0}))));
    return clamped;
}

} // namespace

CaptureRegion::CaptureRegion(std::unique_ptr<StylusReach> reach, int steps)
    : source(std::move(reach)), frameSteps(steps) {}

void CaptureRegion::frameEnded() {
    const Clock::time_point now = Clock::now();
    if (ended) {
        const std::chrono::duration<double, std::milli> length = now - lastEnd;
        frameLengths[framesTimed % kFramesTimed] = length.count();
        ++framesTimed;
    }
    lastEnd = now;
    ended = true;
}

double CaptureRegion::ahead() const {
    if (frameSteps > 0) return frameSteps;
    const double longest = *std::max_element(frameLengths.begin(), frameLengths.end());
    return kLateFrames * longest + kLateSlack;
}

bool CaptureRegion::cover(const DeviceState &now, const WorkspaceMapping &mapping,
                          ViewBox *box) const {
    if (frameSteps == 0 && framesTimed == 0) return false;
    ViewBox stylus;
    if (!source->reach(now, ahead(), &stylus)) return false;
    stylus.include(now.stylus);
    stylus = clampedToWorkspace(stylus, mapping);
    ViewBox covered = stylus;
    covered.include(now.proxy);
    // The proxy moves on from where it is as the stylus does, and further.
    covered.include(now.proxy + kProxyReach * (Vec3{stylus.xMin, stylus.yMin, 0} - now.stylus));
    covered.include(now.proxy + kProxyReach * (Vec3{stylus.xMax, stylus.yMax, 0} - now.stylus));
    *box = covered;
    return true;
}

} // namespace simhaptics
