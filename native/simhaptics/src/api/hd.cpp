// The device layer over the simulated device: each call checks its arguments, writes
// its journal line and hands the rest to the Toolkit.
#include "api/CallLines.h"
#include "api/Export.h"
#include "api/Guard.h"
#include "session/Toolkit.h"

#include <HD/hd.h>

using simhaptics::addDevice;
using simhaptics::guarded;
using simhaptics::JournalLine;
using simhaptics::Toolkit;

extern "C" {

SIMHAPTICS_EXPORT HHD hdInitDevice(HDstring deviceName) {
    bool ended = false;
    const HHD device = guarded("hdInitDevice", HD_INVALID_HANDLE, [&] {
        Toolkit &toolkit = Toolkit::instance();
        const HHD opened = toolkit.initDevice(deviceName);
        ended = true;
        // After the open: it starts the journal.
        JournalLine line("hdInitDevice");
        line.word(deviceName == HD_DEFAULT_DEVICE ? "HD_DEFAULT_DEVICE" : deviceName).result();
        toolkit.journal().write(addDevice(line, opened));
        return opened;
    });
    // Cut short: the client learns it from hdGetError, as for any failed open.
    if (!ended) guarded("hdInitDevice", [] { Toolkit::instance().failOpen(); });
    return device;
}

SIMHAPTICS_EXPORT void hdDisableDevice(HHD device) {
    guarded("hdDisableDevice", [&] {
        Toolkit &toolkit = Toolkit::instance();
        JournalLine line("hdDisableDevice");
        toolkit.journal().write(addDevice(line, device));
        if (!toolkit.isOpen(device)) return toolkit.fail(HD_DEVICE_NOT_OPEN, device);
        if (toolkit.hasContexts(device)) return toolkit.fail(HD_DEVICE_IN_USE, device);
        toolkit.disableDevice(device);
    });
}

SIMHAPTICS_EXPORT HDErrorInfo hdGetError(void) {
    return guarded("hdGetError", HDErrorInfo{HD_DEVICE_CONFIG_ERROR, 0, HD_INVALID_HANDLE}, [] {
        Toolkit &toolkit = Toolkit::instance();
        const HDErrorInfo info = toolkit.getError();
        toolkit.journal().write(JournalLine("hdGetError").result().error(info.errorCode));
        return info;
    });
}

} // extern "C"
