// Where the hand holds the stylus: what a servo step asks first. The path file and the
// built-in stroke are one source (StylusPath); others plug in here.
#pragma once

#include "shared/Vec3.h"
#include "shared/Workspace.h"

namespace simhaptics {

class StylusSource {
public:
    virtual ~StylusSource() = default;

    // Servo: the stylus at `time` [ms since the device opened], in view units under
    // `mapping` (the client's, as of the step), inside the workspace box: the stylus
    // cannot leave it. Times come in increasing order, one a step, so a source may keep
    // a cursor; no allocation, I/O or lock wait here.
    virtual Vec3 positionAt(double time, const WorkspaceMapping &mapping) = 0;
};

} // namespace simhaptics
