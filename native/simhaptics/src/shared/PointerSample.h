// What the pointer stylus follows: the mouse pointer as the client thread saw it at the
// start of a frame, in view coordinates. Handed client -> servo through Exchange; the
// servo puts it into the workspace with the one mapping it already has, the client's.
#pragma once

#include "shared/Vec3.h"
#include "shared/Workspace.h"

namespace simhaptics {

struct PointerInView {
    bool mapped = false; // false: the view plane z = 0 cannot be found under the pointer
    double x = 0;        // [view units] the point of the plane z = 0 under the pointer
    double y = 0;        //   pixel's centre
    int outsideX = 0;    // -1 left of the window, +1 right of it, 0 over it
    int outsideY = 0;    // -1 below the window, +1 above it, 0 over it
};

struct PointerSample {
    PointerInView pointer; // not mapped: no pointer to follow (no window found, or the plane
                           // not seen): the stylus stays put
    bool pressed = false;  // the left button is held: the stylus moves in (towards -z)
};

// Where the stylus goes for the pointer, in the workspace [mm] (z 0): under the pointer
// while it is over the window, at the workspace's edge on each side where it has left
// the window.
Vec3 pointerInWorkspace(const PointerInView &pointer, const WorkspaceMapping &mapping);

} // namespace simhaptics
