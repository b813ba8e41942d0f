// The reach of the pointer stylus under the real-time clock: it glides from where it is
// to the newest sample, and the next sample, which comes before the next capture is
// published, starts a glide the servo runs part of meanwhile; that one is taken to go on
// from the last as far again; in z it moves at most at its lift speed, the faster of its
// two. A pointer moved faster than that leaves the stylus where
// nothing was read for up to a frame, and the servo holds it. Under the frame clock the
// next sample's whole glide runs before the next capture: nothing known bounds it.
#pragma once

#include "capture/StylusReach.h"

namespace simhaptics {

class PointerReach : public StylusReach {
public:
    explicit PointerReach(bool frameClock) : underFrameClock(frameClock) {}

    bool reach(const DeviceState &now, double ahead, ViewBox *box, double *travel) const override;
    void sampled(const PointerSample &sample, const WorkspaceMapping &mapping) override;

private:
    // All client thread.
    const bool underFrameClock;
    bool hasLatest = false;            // a sample to glide to
    bool hasEarlier = false;           // and one before it, to go on from
    Vec3 latest;                       // [view units] where the newest sample puts the stylus
    Vec3 earlier;                      // the one before
    double millimetresPerViewUnit = 1; // of the mapping the newest sample is followed under
};

} // namespace simhaptics
