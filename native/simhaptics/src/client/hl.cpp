// The haptic-rendering layer over the simulated device.
#include "client/Export.h"
#include "client/Guard.h"
#include "client/Toolkit.h"

#include <HL/hl.h>

using simhaptics::guarded;
using simhaptics::Toolkit;

extern "C" {

// The fallback is cast to HHLRC so that it has the type the lambda returns; a call cut short gives
// the client a null context.
SIMHAPTICS_EXPORT HHLRC hlCreateContext(HHD device) {
    return guarded("hlCreateContext", static_cast<HHLRC>(nullptr),
                   [&] { return Toolkit::instance().createContext(device); });
}

SIMHAPTICS_EXPORT void hlMakeCurrent(HHLRC context) {
    guarded("hlMakeCurrent", [&] { Toolkit::instance().makeCurrent(context); });
}

SIMHAPTICS_EXPORT void hlDeleteContext(HHLRC context) {
    guarded("hlDeleteContext", [&] { Toolkit::instance().deleteContext(context); });
}

// Cut short, this returns 0 in place of a first id; HLuint{0} keeps the fallback unsigned like the
// ids themselves.
SIMHAPTICS_EXPORT HLuint hlGenShapes(HLsizei range) {
    return guarded("hlGenShapes", HLuint{0}, [&] { return Toolkit::instance().genShapes(range); });
}

SIMHAPTICS_EXPORT void hlDeleteShapes(HLuint first, HLsizei range) {
    guarded("hlDeleteShapes", [&] { Toolkit::instance().deleteShapes(first, range); });
}

// The mode outlives the call: the session holds it, starting at HL_TOUCHWORKSPACE, for the matrix
// calls that follow.
SIMHAPTICS_EXPORT void hlMatrixMode(HLenum mode) {
    guarded("hlMatrixMode", [&] { Toolkit::instance().matrixMode(mode); });
}

SIMHAPTICS_EXPORT void hlLoadIdentity(void) {
    guarded("hlLoadIdentity", [&] { Toolkit::instance().loadIdentity(); });
}

SIMHAPTICS_EXPORT void hlOrtho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top,
                               HLdouble zNear, HLdouble zFar) {
    guarded("hlOrtho", [&] { Toolkit::instance().ortho(left, right, bottom, top, zNear, zFar); });
}

SIMHAPTICS_EXPORT void hlBeginFrame(void) {
    guarded("hlBeginFrame", [&] { Toolkit::instance().beginFrame(); });
}

// The session keeps the set of the last frame ended and shares it with the servo, so surfaces
// specified since hlBeginFrame belong together as one set.
SIMHAPTICS_EXPORT void hlEndFrame(void) {
    guarded("hlEndFrame", [&] { Toolkit::instance().endFrame(); });
}

SIMHAPTICS_EXPORT void hlBeginShape(HLenum type, HLuint shape) {
    guarded("hlBeginShape", [&] { Toolkit::instance().beginShape(type, shape); });
}

SIMHAPTICS_EXPORT void hlEndShape(void) {
    guarded("hlEndShape", [&] { Toolkit::instance().endShape(); });
}

SIMHAPTICS_EXPORT void hlAddEventCallback(HLenum event, HLuint object, HLenum thread,
                                          HLeventProc callback, void *userdata) {
    guarded("hlAddEventCallback", [&] {
        Toolkit::instance().addEventCallback(event, object, thread, callback, userdata);
    });
}

// Client callbacks run inside this call and may themselves query the device, so this layer can be
// entered again before the outer call returns.
SIMHAPTICS_EXPORT void hlCheckEvents(void) {
    guarded("hlCheckEvents", [&] { Toolkit::instance().checkEvents(); });
}

// During an event callback the position reported is that of the event being delivered, which the
// session points to as currentEvent.
SIMHAPTICS_EXPORT void hlGetDoublev(HLenum pname, HLdouble *values) {
    guarded("hlGetDoublev", [&] { Toolkit::instance().getDoublev(pname, values); });
}

} // extern "C"
