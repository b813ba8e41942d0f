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
// [ms] a frame's length until one is timed: a first frame of a large window.
constexpr double kUntimedFrame = 50.0;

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
    if (timed == 0) return kLateFrames * kUntimedFrame + kLateSlack;
    std::array<double, kFramesTimed> lengths = frameLengths;
    std::nth_element(lengths.begin(), lengths.begin() + timed / 2, lengths.begin() + timed);
    return kLateFrames * lengths[timed / 2] + kLateSlack;
}

ViewBox CaptureRegion::cover(const DeviceState &now, const WorkspaceMapping &mapping) const {
    ViewBox stylus;
    double travel = 0;
    source->reach(now, ahead(), &stylus, &travel);
    stylus.include(now.stylus);
    // The clamp to the workspace only shortens the way.
    ViewBox covered = clampedToWorkspace(stylus, mapping);
    // What a step's decision reads lies as far from the stylus as the source says the
    // proxy's reach is, grown by the stylus's own way.
    const double reach = source->proxyReach(now) + travel;
    covered.xMin -= reach;
    covered.xMax += reach;
    covered.yMin -= reach;
    covered.yMax += reach;
    return covered;
}

} // namespace simhaptics
