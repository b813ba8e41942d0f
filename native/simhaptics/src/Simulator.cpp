// The simulator's test-facing controls.
#include "Export.h"
#include "Simulation.h"

#include <simhaptics/Simulator.h>

namespace simhaptics {

// Read at the next hdInitDevice, where these settings win over the environment's.
SIMHAPTICS_EXPORT void useSettings(const Settings &settings) {
    Simulation::instance().useSettings(settings);
}

// Also drops the settings given by useSettings, so a later open reads the environment unless they
// are given again.
SIMHAPTICS_EXPORT void shutdown() { Simulation::instance().shutdown(); }

SIMHAPTICS_EXPORT void queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]) {
    Simulation::instance().queueEvent(event, object, viewPosition);
}

SIMHAPTICS_EXPORT bool lastSurface(HLuint shape, SurfaceInfo *info) {
    return Simulation::instance().lastSurface(shape, info);
}

} // namespace simhaptics
