// One touch, untouch or motion, as the servo step raised it, and the device's state then.
#pragma once

#include "shared/Vec3.h"

#include <HL/hl.h>

#include <cstdint>

namespace simhaptics {

// What the device is doing after a servo step.
struct DeviceState {
    Vec3 stylus;     // [view units]
    Vec3 proxy;      // [view units] on the touched surface, or the stylus when free
    Vec3 force;      // [N] the force the device applies to the hand
    double time = 0; // [ms] since the device opened, of the step
    // Holds begun since the device opened: steps whose stylus lay outside the captured
    // region, where the contact and the proxy stayed as they were; and when the last began.
    std::uint64_t holds = 0;
    double lastHold = 0;         // [ms]
    std::uint64_t heldSteps = 0; // steps that held, since the device opened
};

struct HapticEvent {
    HLenum type = 0;   // HL_EVENT_TOUCH, HL_EVENT_UNTOUCH or HL_EVENT_MOTION
    HLuint object = 0; // the shape touched or left; for a motion the touched shape, or
                       // HL_OBJECT_ANY when nothing is touched
    DeviceState device;
};

} // namespace simhaptics
