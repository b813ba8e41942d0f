// The simulator's settings from the environment: PALPIX_SIM_DEVICE, PALPIX_SIM_CLOCK,
// PALPIX_SIM_STYLUS, PALPIX_SIM_PATH, PALPIX_SIM_TRACE, PALPIX_SIM_RECORD and
// PALPIX_SIM_CAPTURE, and whether their files can be used together. Every message shows
// a value through quotedValue: on one line, and short.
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

// One line naming the variables of `environment` (NAME=VALUE entries, ending with
// nullptr, as `environ`) that start with PALPIX_SIM_ but are no setting, and the
// settings there are; empty when there is none. A warning: they are ignored.
std::string unknownSettings(const char *const *environment);
std::string unknownSettingsInEnvironment();

// False when two of the files that `settings` name (the path, the journal, the
// recording) are one file, since writing one would destroy the other; then `error` is
// one line naming both settings. The same file is the same device and inode where it
// exists, else the same path once made absolute and resolved. A character device
// (/dev/null, a terminal) may be named twice: nothing in it can be lost.
bool checkFilesDistinct(const Settings &settings, std::string *error);

} // namespace simhaptics
