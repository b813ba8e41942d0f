// One touch, untouch or motion, as the servo step raised it.
#pragma once

#include "shared/Vec3.h"

#include <HL/hl.h>

namespace simhaptics {

struct HapticEvent {
    HLenum type = 0;   // HL_EVENT_TOUCH, HL_EVENT_UNTOUCH or HL_EVENT_MOTION
    HLuint object = 0; // the shape touched or left; for a motion the touched shape, or
                       // HL_OBJECT_ANY when nothing is touched
    Vec3 stylus;       // [view units] where the stylus was
};

} // namespace simhaptics
