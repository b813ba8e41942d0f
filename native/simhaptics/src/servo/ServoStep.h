// One servo step of the simulated device: take the stylus from its source, decide the
// contact, raise events; and what one step leaves for the next. The state here belongs
// to whichever thread runs the steps: the servo thread under the real-time clock, the
// client thread under the frame clock (see ServoClock).
#pragma once

#include "servo/Contact.h"
#include "servo/StylusSource.h"
#include "shared/Exchange.h"
#include "shared/Workspace.h"

#include <memory>

namespace simhaptics {

class ServoStep {
public:
    // Holds the stylus at the source's start until the first step.
    ServoStep(std::unique_ptr<StylusSource> stylus, Exchange &exchange);

    // Advances the device time by one step.
    void run();

    double force() const { return springForce; } // [N] of the last step, along +z

private:
    Vec3 stylusAt(double time);

    Exchange &exchange;
    const std::unique_ptr<StylusSource> source;
    long steps = 0;                             // since the device opened
    std::shared_ptr<const SurfaceSet> surfaces; // of the last frame the client ended
    WorkspaceMapping mapping;                   // the client's, as of the step's start
    ContactState contact;
    Vec3 lastMotionProxy; // [view units] the proxy at the last motion event
    double springForce = 0;
};

} // namespace simhaptics
