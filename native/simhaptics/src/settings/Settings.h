// How the simulated device behaves: read at each hdInitDevice from the host's settings
// and the PALPIX_SIM_* environment (settings/SettingsReader.h).
#pragma once

#include <string>

namespace simhaptics {

struct Settings {
    enum class Stylus { Path, Pointer };

    bool deviceAbsent = false;    // PALPIX_SIM_DEVICE=absent: hdInitDevice fails silently
    Stylus stylus = Stylus::Path; // PALPIX_SIM_STYLUS: the path below, or the mouse pointer
    std::string pathFile;         // PALPIX_SIM_PATH: stylus path; empty for the built-in path
    std::string traceFile;        // PALPIX_SIM_TRACE: journal; empty for none
    std::string recordFile;       // PALPIX_SIM_RECORD: a CSV line per servo step; empty for none
    int frameClockSteps = 0;      // PALPIX_SIM_CLOCK=frame:MS: 1 ms steps run per hlBeginFrame;
                                  // 0 runs a real-time servo thread at 1 kHz
    // PALPIX_SIM_CAPTURE=viewport: each hlEndShape reads the whole viewport; by default
    // (region) only where the stylus and the proxy can reach before the next capture.
    bool wholeViewport = false;
};

} // namespace simhaptics
