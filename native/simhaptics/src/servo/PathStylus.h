// The stylus source that follows a stylus path: the built-in stroke or a path file.
#pragma once

#include "servo/StylusSource.h"
#include "shared/StylusPath.h"

#include <utility>

namespace simhaptics {

class PathStylus : public StylusSource {
public:
    explicit PathStylus(StylusPath followed) : path(std::move(followed)) {}

    Vec3 positionAt(double time) override { return path.positionAt(time); }

private:
    const StylusPath path; // made by the client thread before the servo starts
};

} // namespace simhaptics
