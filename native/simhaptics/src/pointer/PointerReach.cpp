#include "pointer/PointerReach.h"

#include "servo/PointerStylus.h"
#include "shared/DeviceModel.h"

#include <algorithm>

namespace simhaptics {

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kFront = kWorkspaceDepth / 2; // [mm] nearest the user
constexpr double kBack = -kWorkspaceDepth / 2;
// Of the stylus's way in z, how far across it moves the point of a surface nearest the
// stylus: along a plane of slope angle a, sin(a) cos(a) of it, at most a half.
constexpr double kAcrossPerDepth = 0.5;

} // namespace

void PointerReach::sampled(const PointerSample &sample, const WorkspaceMapping &followed,
                           Clock::time_point now) {
    if (!sample.pointer.mapped) {
        hasLatest = hasEarlier = false;
        return;
    }
    if (hasLatest) {
        const std::chrono::duration<double> interval = now - latestTime;
        intervals[intervalsTimed % kIntervalsTimed] = interval.count();
        ++intervalsTimed;
    }
    mapping = followed;
    earlier = latest;
    hasEarlier = hasLatest;
    latest = mapping.toView(pointerInWorkspace(sample.pointer, mapping));
    latestTime = now;
    hasLatest = true;
    pressed = sample.pressed;
}

// A pointer whose last sample came late (a pause in the frames) moved further than it
// will in a frame of the pace, one that came early less far, up to a few times.
double PointerReach::paceShare() const {
    constexpr double kMostShare = 3;
    const std::size_t timed = std::min(intervalsTimed, kIntervalsTimed);
    if (timed == 0) return 1;
    const double last = intervals[(intervalsTimed - 1) % kIntervalsTimed];
    std::array<double, kIntervalsTimed> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + timed / 2, sorted.begin() + timed);
    const double pace = sorted[timed / 2];
    return last > pace / kMostShare ? pace / last : kMostShare;
}

// In while pressed, out while released, no further than the workspace lets it.
double PointerReach::depthWay(const DeviceState &now, double ahead) const {
    const double z = mapping.toWorkspace(now.stylus).z; // [mm]
    const double speed = pressed ? kPressSpeed : kLiftSpeed;
    const double room = std::max(0.0, pressed ? z - kBack : kFront - z);
    return std::min(room, speed * ahead / kMillisecondsPerSecond) /
           mapping.millimetresPerViewUnit();
}

// The box holds the proxy itself.
double PointerReach::proxyReach(const DeviceState & /*now*/) const { return 0; }

void PointerReach::reach(const DeviceState &now, double ahead, ViewBox *box, double *travel) const {
    box->include(now.stylus);
    box->include(now.proxy);
    *travel = 0;
    if (!hasLatest) return; // holding still
    const Vec3 frame = hasEarlier ? paceShare() * (latest - earlier) : Vec3{};
    box->include(latest);
    box->include(latest + kPaceAllowance * frame);
    box->include(latest - frame);
    *travel = kAcrossPerDepth * depthWay(now, ahead) + kMargin / mapping.millimetresPerViewUnit();
}

} // namespace simhaptics
