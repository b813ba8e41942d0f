/*
 * Bounds where the stylus may go by the last pointer samples, mapped to view space as they arrive;
 * a sample that holds still forgets them.
 */
#include "client/PointerReach.h"

namespace simhaptics {

void PointerReach::sampled(const PointerSample &sample) {
    if (sample.holdStill) {
        hasLatest = hasEarlier = false;
        return;
    }
    const Vec3 at = sample.mapping.toView(Vec3{sample.x, sample.y, 0});
    earlier = latest;
    hasEarlier = hasLatest;
    latest = at;
    hasLatest = true;
}

bool PointerReach::reach(const DeviceState &now, double /*ahead*/, ViewBox *box) const {
    if (underFrameClock) return false;
    box->include(now.stylus);
    if (!hasLatest) return true; // holding still
    box->include(latest);
    // One more equal step: from x 3 to x 5, the box takes in 7.
    if (hasEarlier) box->include(latest + (latest - earlier));
    return true;
}

} // namespace simhaptics
