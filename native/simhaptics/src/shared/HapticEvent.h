// One touch, untouch or motion, as the servo step raised it, and the device's state then.
#pragma once

#include "shared/Vec3.h"

#include <HL/hl.h>

namespace simhaptics {

// What the device is doing after a servo step.
struct DeviceState {
    Vec3 stylus; // [view units]
    Vec3 proxy;  // [view units] on the touched surface, or the stylus when free
    Vec3 force;  // [N] the force the device applies to the hand
};

struct HapticEvent {
    HLenum type = 0;   // HL_EVENT_TOUCH, HL_EVENT_UNTOUCH or HL_EVENT_MOTION
    HLuint object = 0; // the shape touched or left; for a motion the touched shape, or
                       // HL_OBJECT_ANY when nothing is touched
    DeviceState device;
};

} // namespace simhaptics
