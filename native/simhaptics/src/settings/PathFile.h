// Reading a stylus path file (PALPIX_SIM_PATH) at hdInitDevice. Client thread.
#pragma once

#include "shared/StylusPath.h"

#include <string>

namespace simhaptics {

// Reads and parses `file` (see StylusPath::parse). On failure returns false and sets
// `error` to one line naming the file and what is wrong with it.
bool readStylusPath(const std::string &file, StylusPath *path, std::string *error);

} // namespace simhaptics
