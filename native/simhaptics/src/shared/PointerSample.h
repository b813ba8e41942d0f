// What the pointer stylus follows: the mouse pointer as the client thread saw it at the
// start of a frame, already in the workspace. Handed client -> servo through Exchange.
#pragma once

#include "shared/Workspace.h"

namespace simhaptics {

struct PointerSample {
    bool holdStill = true; // no pointer to follow (no window found): the stylus stays put
    double x = 0;          // [mm] where the stylus goes in the workspace's x and y
    double y = 0;
    bool pressed = false;     // the left button is held: the stylus moves in (towards -z)
    WorkspaceMapping mapping; // the client's as of the sample, to report view coordinates
};

} // namespace simhaptics
