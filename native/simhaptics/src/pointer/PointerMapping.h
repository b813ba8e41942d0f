// Where the mouse pointer lies in view coordinates: through the viewport and the
// projection and model-view matrices, the way the depth surfaces lay view x, y over the
// pixels, so that the pointer over a drawn pixel is over that pixel's surface sample.
// Pure: the caller reads the GL state. (PointerInView and pointerInWorkspace are in
// shared/PointerSample.h, since the servo maps the pointer into the workspace.)
#pragma once

#include "capture/Matrix4.h"
#include "shared/PointerSample.h"

#include "pointer/PointerState.h"

namespace simhaptics {

// GL's viewport: from the window's bottom-left corner [px].
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

PointerInView pointerInView(const PointerState &pointer, const Viewport &viewport,
                            const Matrix4 &projection, const Matrix4 &modelView);

} // namespace simhaptics
