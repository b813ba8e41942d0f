// The stylus source that follows a stylus path: the built-in stroke or a path file.
#pragma once

#include "servo/StylusSource.h"
#include "shared/StylusPath.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace simhaptics {

class PathStylus : public StylusSource {
public:
    explicit PathStylus(StylusPath followed)
        : PathStylus(std::make_shared<const StylusPath>(std::move(followed))) {}
    // `followed` may be shared with the client thread, which reads it too (PathReach).
    explicit PathStylus(std::shared_ptr<const StylusPath> followed) : path(std::move(followed)) {}

    Vec3 positionAt(double time, const WorkspaceMapping &mapping) override {
        return keepInWorkspace(path->positionAt(time, &cursor), mapping);
    }

private:
    const std::shared_ptr<const StylusPath> path; // made by the client thread before the
                                                  // servo starts, never changed
    std::size_t cursor = 0;                       // where the last position was found
};

} // namespace simhaptics
