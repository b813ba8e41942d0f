// The host's settings entry (simhaptics/HostSettings.h).
#include "api/Export.h"
#include "api/Guard.h"
#include "session/Toolkit.h"

#include <simhaptics/HostSettings.h>

// The unmangled name and plain C types let a host look the entry up at run time; guarded keeps
// exceptions from crossing into it.
extern "C" SIMHAPTICS_EXPORT void simhapticsUseHostSettings(const char *const *names,
                                                            const char *const *values, int count) {
    simhaptics::guarded("simhapticsUseHostSettings", [&] {
        simhaptics::Toolkit::instance().useHostSettings(names, values, count);
    });
}
