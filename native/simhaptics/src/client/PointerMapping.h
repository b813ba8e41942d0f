// Where the mouse pointer lies in view coordinates: through the viewport and the
// projection and model-view matrices, the way the depth surfaces lay view x, y over the
// pixels, so that the pointer over a drawn pixel is over that pixel's surface sample.
// Pure: the caller reads the GL state.
#pragma once

#include "client/Matrix4.h"
#include "shared/Vec3.h"
#include "shared/Workspace.h"

#include <simhaptics/Simulator.h>

namespace simhaptics {

// GL's viewport: from the window's bottom-left corner [px].
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PointerInView {
    bool mapped = false; // false: the view plane z = 0 cannot be found under the pointer
    double x = 0;        // [view units] the point of the plane z = 0 under the pointer
    double y = 0;        //   pixel's centre
    int outsideX = 0;    // -1 left of the window, +1 right of it, 0 over it
    int outsideY = 0;    // -1 below the window, +1 above it, 0 over it
};

PointerInView pointerInView(const PointerState &pointer, const Viewport &viewport,
                            const Matrix4 &projection, const Matrix4 &modelView);

// Where the stylus goes for the pointer, in the workspace [mm] (z 0): under the pointer
// while it is over the window, at the workspace's edge on each side where it has left
// the window.
Vec3 pointerInWorkspace(const PointerInView &pointer, const WorkspaceMapping &mapping);

} // namespace simhaptics
