// The haptic-rendering layer over the simulated device.
#include "client/Export.h"
#include "client/Toolkit.h"

#include <HL/hl.h>

using simhaptics::Toolkit;

extern "C" {

SIMHAPTICS_EXPORT HHLRC hlCreateContext(HHD device) {
    return Toolkit::instance().createContext(device);
}

SIMHAPTICS_EXPORT void hlMakeCurrent(HHLRC context) { Toolkit::instance().makeCurrent(context); }

SIMHAPTICS_EXPORT HLuint hlGenShapes(HLsizei range) { return Toolkit::instance().genShapes(range); }

SIMHAPTICS_EXPORT void hlMatrixMode(HLenum mode) { Toolkit::instance().matrixMode(mode); }

SIMHAPTICS_EXPORT void hlLoadIdentity(void) { Toolkit::instance().loadIdentity(); }

SIMHAPTICS_EXPORT void hlOrtho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top,
                               HLdouble zNear, HLdouble zFar) {
    Toolkit::instance().ortho(left, right, bottom, top, zNear, zFar);
}

SIMHAPTICS_EXPORT void hlBeginFrame(void) { Toolkit::instance().beginFrame(); }

SIMHAPTICS_EXPORT void hlEndFrame(void) { Toolkit::instance().endFrame(); }

SIMHAPTICS_EXPORT void hlBeginShape(HLenum type, HLuint shape) {
    Toolkit::instance().beginShape(type, shape);
}

SIMHAPTICS_EXPORT void hlEndShape(void) { Toolkit::instance().endShape(); }

SIMHAPTICS_EXPORT void hlAddEventCallback(HLenum event, HLuint object, HLenum thread,
                                          HLeventProc callback, void *userdata) {
    Toolkit::instance().addEventCallback(event, object, thread, callback, userdata);
}

SIMHAPTICS_EXPORT void hlCheckEvents(void) { Toolkit::instance().checkEvents(); }

SIMHAPTICS_EXPORT void hlGetDoublev(HLenum pname, HLdouble *values) {
    Toolkit::instance().getDoublev(pname, values);
}

} // extern "C"
