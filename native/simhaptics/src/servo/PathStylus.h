// The stylus source that follows a stylus path: the built-in stroke or a path file.
#pragma once

#include "servo/StylusSource.h"
#include "shared/StylusPath.h"

#include <cstddef>
#include <utility>

namespace simhaptics {

class PathStylus : public StylusSource {
public:
    explicit PathStylus(StylusPath followed) : path(std::move(followed)) {}

    Vec3 positionAt(double time, const WorkspaceMapping &mapping) override {
        return keepInWorkspace(path.positionAt(time, &cursor), mapping);
    }

private:
    const StylusPath path;  // made by the client thread before the servo starts
    std::size_t cursor = 0; // where the last position was found
};

} // namespace simhaptics
