// One servo step of the simulated device: move the stylus along its path, decide the
// contact, raise events. The state here belongs to whichever thread runs the steps:
// the servo thread under the real-time clock, the client thread under the frame clock.
#pragma once

#include "Contact.h"
#include "Exchange.h"
#include "StylusPath.h"
#include "Workspace.h"

#include <memory>

namespace simhaptics {

class ServoLoop {
public:
    // Holds the stylus at the path's start until the first step.
    ServoLoop(StylusPath path, Exchange &exchange);

    // Advances the device time by one step.
    void step();

    double force() const { return springForce; } // [N] of the last step, along +z

private:
    Vec3 stylusAt(double time) const;

    Exchange &exchange;
    const StylusPath path;
    long steps = 0;                             // since the device opened
    std::shared_ptr<const SurfaceSet> surfaces; // of the last frame the client ended
    WorkspaceMapping mapping;                   // the client's, as of the step's start
    ContactState contact;
    Vec3 lastMotionProxy; // [view units] the proxy at the last motion event
    double springForce = 0;
};

} // namespace simhaptics
