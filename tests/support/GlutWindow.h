// The one GLUT window of a test or benchmark process (GLUT initialises once per
// process), and the two shapes as the scene draws them.
#pragma once

#include "scene/SceneShapes.h"

namespace palpix::test {

// Opens a double-buffered RGB window with a depth buffer, `size` pixels square, and
// waits until it is mapped and sized; its context is then current on the calling
// thread. Calls after the first do nothing.
void openGlutWindow(const char *title, int size);

// The library's view over the whole window: glOrtho(-1, 1, -1, 1, -1, 1), an identity
// model-view, and the depth test with GL_LEQUAL.
void useLibraryView(int size);

using palpix::drawSphere; // as the scene draws them
using palpix::drawSquare;

} // namespace palpix::test
