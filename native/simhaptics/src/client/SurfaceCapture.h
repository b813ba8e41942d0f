// The depth-buffer read at hlEndShape that turns what OpenGL drew into a shape's
// surface. Client thread only: it needs the current GL context.
#pragma once

#include "shared/DepthSurface.h"

#include <HL/hl.h>

namespace simhaptics {

// What OpenGL has drawn into the depth buffer of the current viewport, seen through
// the current projection and model-view matrices. The view direction must be the
// view's -z axis, as under an orthographic projection: the height map is along z.
DepthSurface captureSurface(HLuint shape);

} // namespace simhaptics
