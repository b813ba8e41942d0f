// The simulator's test-facing controls.
#include "api/Export.h"
#include "api/Guard.h"
#include "session/Toolkit.h"

#include <simhaptics/Simulator.h>

namespace simhaptics {

// An exception ends as a line on standard error, and a void call has no result to tell of it: when
// settings seem to have no effect, look there.
SIMHAPTICS_EXPORT void useSettings(const Settings &settings) {
    guarded("useSettings", [&] { Toolkit::instance().useSettings(settings); });
}

SIMHAPTICS_EXPORT void shutdown() {
    guarded("shutdown", [] { Toolkit::instance().shutdown(); });
}

SIMHAPTICS_EXPORT void queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]) {
    guarded("queueEvent", [&] { Toolkit::instance().queueEvent(event, object, viewPosition); });
}

SIMHAPTICS_EXPORT void injectPointer(const PointerState &pointer) {
    Toolkit::instance().injectPointer(pointer);
}

// False can also mean that the lookup threw; a line on standard error, naming the call, then tells
// the two apart.
SIMHAPTICS_EXPORT bool lastSurface(HLuint shape, SurfaceInfo *info) {
    return guarded("lastSurface", false,
                   [&] { return Toolkit::instance().lastSurface(shape, info); });
}

} // namespace simhaptics
