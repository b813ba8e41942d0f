// The one GLUT window the simulator's device tests draw into, with the library's view,
// and the two shapes as the scene draws them.
#pragma once

#include "GlutWindow.h"

namespace simhaptics::test {

constexpr int kWindowSize = 200; // [px] width and height

// Opens the window on first use; its context is then current on the calling thread.
void openWindow();

// Clears colour and depth, as a frame does before it draws.
void clearWindow();

using palpix::test::drawSphere;
using palpix::test::drawSquare;

} // namespace simhaptics::test
