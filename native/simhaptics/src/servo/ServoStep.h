// One servo step of the simulated device: take the stylus from its source, decide the
// contact, raise events, record the step; and what one step leaves for the next. The
// state here belongs to whichever thread runs the steps: the servo thread under the
// real-time clock, the client thread under the frame clock (see ServoClock). A step
// allocates nothing, does no I/O and holds the exchange's lock only for a copy.
#pragma once

#include "servo/Contact.h"
#include "servo/StylusSource.h"
#include "shared/Exchange.h"
#include "shared/StepRing.h"
#include "shared/Workspace.h"

#include <cstdint>
#include <memory>

namespace simhaptics {

class ServoStep {
public:
    // Holds the stylus at the source's start until the first step. Each step goes into
    // `recording` when there is one.
    ServoStep(std::unique_ptr<StylusSource> stylus, Exchange &exchange,
              StepRing *recording = nullptr);

    // Advances the device time by one step.
    void run();

    const DeviceState &device() const { return state; } // after the last step

private:
    void raise(HLenum type, HLuint object);

    Exchange &exchange;
    StepRing *const recording; // owned by the client side, outlives this
    const std::unique_ptr<StylusSource> source;
    long steps = 0;                             // since the device opened
    std::shared_ptr<const SurfaceSet> surfaces; // of the last frame the client ended
    WorkspaceMapping mapping;                   // the client's, as of the step's start
    ContactState contact;
    bool holding = false;        // the last step held the contact: its decision read unseen pixels
    std::uint64_t holds = 0;     // begun since the device opened
    double lastHold = 0;         // [ms] when the last one began
    std::uint64_t heldSteps = 0; // that held, since the device opened
    DeviceState state;
    Vec3 lastMotionStylus; // [view units] the stylus and the proxy at the last motion event
    Vec3 lastMotionProxy;
};

} // namespace simhaptics
