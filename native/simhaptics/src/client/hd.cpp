// The device layer over the simulated device.
#include "client/Export.h"
#include "client/Toolkit.h"

#include <HD/hd.h>

using simhaptics::Toolkit;

extern "C" {

SIMHAPTICS_EXPORT HHD hdInitDevice(HDstring deviceName) {
    return Toolkit::instance().initDevice(deviceName);
}

SIMHAPTICS_EXPORT HDErrorInfo hdGetError(void) { return Toolkit::instance().getError(); }

} // extern "C"
