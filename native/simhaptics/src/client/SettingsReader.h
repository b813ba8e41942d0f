// The simulator's settings from the environment: PALPIX_SIM_DEVICE, PALPIX_SIM_CLOCK,
// PALPIX_SIM_STYLUS, PALPIX_SIM_PATH, PALPIX_SIM_TRACE, PALPIX_SIM_RECORD and
// PALPIX_SIM_CAPTURE.
#pragma once

#include <simhaptics/Simulator.h>

#include <string>

namespace simhaptics {

// Fills `settings` from the environment. False when a value is not understood; then
// `error` is one line that names the setting and what it should be.
bool readSettingsFromEnvironment(Settings *settings, std::string *error);

// The same for given values, nullptr standing for an unset variable.
bool readSettings(const char *device, const char *clock, const char *stylus, const char *path,
                  const char *trace, const char *record, Settings *settings, std::string *error);

// PALPIX_SIM_CAPTURE's value, nullptr when unset, into `settings`; false, with `error`,
// when it is not understood.
bool readCapture(const char *capture, Settings *settings, std::string *error);

} // namespace simhaptics
