#include "pointer/PointerReach.h"

#include "servo/PointerStylus.h"

#include <algorithm>

namespace simhaptics {

void PointerReach::sampled(const PointerSample &sample, const WorkspaceMapping &mapping) {
    if (!sample.pointer.mapped) {
        hasLatest = hasEarlier = false;
        return;
    }
    const Vec3 at = mapping.toView(pointerInWorkspace(sample.pointer, mapping));
    earlier = latest;
    hasEarlier = hasLatest;
    latest = at;
    hasLatest = true;
    millimetresPerViewUnit = mapping.millimetresPerViewUnit();
}

bool PointerReach::reach(const DeviceState &now, double ahead, ViewBox *box, double *travel) const {
    constexpr double kMillisecondsPerSecond = 1000.0;
    if (underFrameClock) return false;
    box->include(now.stylus);
    *travel = 0;
    if (!hasLatest) return true; // holding still
    const Vec3 flat{now.stylus.x, now.stylus.y, 0};
    const Vec3 next = hasEarlier ? latest + (latest - earlier) : latest;
    box->include(latest);
    box->include(next);
    *travel =
        distance(flat, latest) + distance(latest, next) +
        std::max(kPressSpeed, kLiftSpeed) * ahead / kMillisecondsPerSecond / millimetresPerViewUnit;
    return true;
}

} // namespace simhaptics
