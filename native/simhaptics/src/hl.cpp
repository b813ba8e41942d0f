// The haptic-rendering layer over the simulated device.
#include "Export.h"
#include "Simulation.h"

#include <HL/hl.h>

using simhaptics::Simulation;

extern "C" {

// The device handle goes on unchecked, and whatever createContext returns is the client's result;
// no state is kept in this layer.
SIMHAPTICS_EXPORT HHLRC hlCreateContext(HHD device) {
    return Simulation::instance().createContext(device);
}

SIMHAPTICS_EXPORT void hlMakeCurrent(HHLRC context) { Simulation::instance().makeCurrent(context); }

// HLsizei is signed, so a zero or negative range arrives in genShapes exactly as the client gave
// it.
SIMHAPTICS_EXPORT HLuint hlGenShapes(HLsizei range) {
    return Simulation::instance().genShapes(range);
}

SIMHAPTICS_EXPORT void hlMatrixMode(HLenum mode) { Simulation::instance().matrixMode(mode); }

SIMHAPTICS_EXPORT void hlLoadIdentity(void) { Simulation::instance().loadIdentity(); }

// Six arguments of one type: a swapped pair would still compile, so the order here must match
// ortho's parameters.
SIMHAPTICS_EXPORT void hlOrtho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top,
                               HLdouble zNear, HLdouble zFar) {
    Simulation::instance().ortho(left, right, bottom, top, zNear, zFar);
}

SIMHAPTICS_EXPORT void hlBeginFrame(void) { Simulation::instance().beginFrame(); }

SIMHAPTICS_EXPORT void hlEndFrame(void) { Simulation::instance().endFrame(); }

SIMHAPTICS_EXPORT void hlBeginShape(HLenum type, HLuint shape) {
    Simulation::instance().beginShape(type, shape);
}

SIMHAPTICS_EXPORT void hlEndShape(void) { Simulation::instance().endShape(); }

// The callback and its userdata pass through untouched; userdata is an untyped pointer that this
// layer never reads.
SIMHAPTICS_EXPORT void hlAddEventCallback(HLenum event, HLuint object, HLenum thread,
                                          HLeventProc callback, void *userdata) {
    Simulation::instance().addEventCallback(event, object, thread, callback, userdata);
}

// Takes no context argument, so it is the Simulation instance that must know whose events to
// check.
SIMHAPTICS_EXPORT void hlCheckEvents(void) { Simulation::instance().checkEvents(); }

SIMHAPTICS_EXPORT void hlGetDoublev(HLenum pname, HLdouble *values) {
    Simulation::instance().getDoublev(pname, values);
}

} // extern "C"
