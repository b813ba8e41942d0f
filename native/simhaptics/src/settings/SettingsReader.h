// The simulator's settings, one table of them (SettingsReader.cpp): each has its
// environment variable (PALPIX_SIM_DEVICE, PALPIX_SIM_CLOCK, PALPIX_SIM_STYLUS,
// PALPIX_SIM_PATH, PALPIX_SIM_TRACE, PALPIX_SIM_RECORD, PALPIX_SIM_CAPTURE), its host
// property (palpix.sim.device ... palpix.sim.capture, given through
// simhapticsUseHostSettings) and its parser. A host's value wins over the variable; both
// are read with the same checks, and a line names the setting as it was given. Every
// message shows a value through quotedValue: on one line, and short.
#pragma once

#include "settings/Settings.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace simhaptics {

constexpr std::size_t kSettingCount = 7;

// Of each setting, in the table's order, a name: its variable, or its property.
using SettingNames = std::array<const char *, kSettingCount>;
const SettingNames &variableNames();
const SettingNames &propertyNames();

// The host's settings as given: property names and values.
using HostValues = std::vector<std::pair<std::string, std::string>>;

// What each setting was given as, and the name it was given under: the host's value of
// its property when the host gave one, else its variable's; nullptr when neither is set.
// An empty value gives the setting's default.
struct GivenSettings {
    SettingNames names = variableNames();
    std::array<const char *, kSettingCount> values{};
};
GivenSettings givenSettings(const HostValues &host); // the variables from the environment

// Fills `settings` from what was given. False when a value is not understood; then
// `error` is one line that names the setting as given and what it should be.
bool readSettings(const GivenSettings &given, Settings *settings, std::string *error);

// One line naming the variables of `environment` (NAME=VALUE entries, ending with
// nullptr, as `environ`) that start with PALPIX_SIM_ but are no setting, and the
// settings there are; empty when there is none. A warning: they are ignored.
std::string unknownSettings(const char *const *environment);
std::string unknownSettingsInEnvironment();
// The same for the host's settings: the names that are no setting's property.
std::string unknownHostSettings(const HostValues &host);

// False when two of the files that `settings` name (the path, the journal, the
// recording) are one file, since writing one would destroy the other; then `error` is
// one line naming both settings by `names`. The same file is the same device and inode
// where it exists, else the same path once made absolute and its links followed, a
// link whose target does not exist yet too. A character device (/dev/null, a terminal)
// may be named twice: nothing in it can be lost.
bool checkFilesDistinct(const Settings &settings, std::string *error,
                        const SettingNames &names = variableNames());

} // namespace simhaptics
