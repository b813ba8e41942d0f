// The device layer over the simulated device.
#include "Export.h"
#include "Simulation.h"

#include <HD/hd.h>

using simhaptics::Simulation;

extern "C" {

SIMHAPTICS_EXPORT HHD hdInitDevice(HDstring deviceName) {
    return Simulation::instance().initDevice(deviceName);
}

SIMHAPTICS_EXPORT HDErrorInfo hdGetError(void) { return Simulation::instance().getError(); }

} // extern "C"
