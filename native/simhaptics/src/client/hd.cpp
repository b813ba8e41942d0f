// The device layer over the simulated device.
#include "client/Export.h"
#include "client/Guard.h"
#include "client/Toolkit.h"

#include <HD/hd.h>

using simhaptics::guarded;
using simhaptics::Toolkit;

extern "C" {

SIMHAPTICS_EXPORT HHD hdInitDevice(HDstring deviceName) {
    bool ended = false;
    const HHD device = guarded("hdInitDevice", HD_INVALID_HANDLE, [&] {
        const HHD opened = Toolkit::instance().initDevice(deviceName);
        ended = true;
        return opened;
    });
    // Cut short: the client learns it from hdGetError, as for any failed open.
    if (!ended) guarded("hdInitDevice", [] { Toolkit::instance().failOpen(); });
    return device;
}

SIMHAPTICS_EXPORT void hdDisableDevice(HHD device) {
    guarded("hdDisableDevice", [&] { Toolkit::instance().disableDevice(device); });
}

SIMHAPTICS_EXPORT HDErrorInfo hdGetError(void) {
    return guarded("hdGetError", HDErrorInfo{HD_DEVICE_CONFIG_ERROR, 0, HD_INVALID_HANDLE},
                   [] { return Toolkit::instance().getError(); });
}

} // extern "C"
