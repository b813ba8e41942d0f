#include "capture/CaptureRegion.h"

#include <algorithm>
#include <utility>

namespace simhaptics {

namespace {

// Under the real-time clock the next capture is awaited for this many of the recent
// frames' median length, and this long more: a frame may come half as late again, and the
// host may stall a little beyond. A later one makes the servo hold (ServoStep).
constexpr double kLateFrames = 1.5;
constexpr double kLateSlack = 10.0; // [ms]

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
    const std::size_t timed = std::min(framesTimed, kFramesTimed);
    std::array<double, kFramesTimed> lengths = frameLengths;
    std::nth_element(lengths.begin(), lengths.begin() + timed / 2, lengths.begin() + timed);
    return kLateFrames * lengths[timed / 2] + kLateSlack;
}

bool CaptureRegion::cover(const DeviceState &now, const WorkspaceMapping &mapping,
                          ViewBox *box) const {
    if (frameSteps == 0 && framesTimed == 0) return false;
    ViewBox stylus;
    double travel = 0;
    if (!source->reach(now, ahead(), &stylus, &travel)) return false;
    stylus.include(now.stylus);
    // The clamp to the workspace only shortens the way.
    ViewBox covered = clampedToWorkspace(stylus, mapping);
    // What a step's decision reads lies no further from the stylus than the proxy it
    // starts from: a slide only comes nearer, and an entry lies on the way from the
    // last proxy. That distance grows by at most the stylus's own way.
    const double reach = distance(now.proxy, now.stylus) + travel;
    covered.xMin -= reach;
    covered.xMax += reach;
    covered.yMin -= reach;
    covered.yMax += reach;
    *box = covered;
    return true;
}

} // namespace simhaptics
