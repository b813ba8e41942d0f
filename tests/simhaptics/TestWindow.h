// The one GLUT window the simulator's device tests draw into (GLUT initialises once
// per process), and the two shapes as the scene draws them.
#pragma once

namespace simhaptics::test {

constexpr int kWindowSize = 200; // [px] width and height

// Opens the window on first use; its context is then current on the calling thread.
void openWindow();

// Clears colour and depth, as a frame does before it draws.
void clearWindow();

void drawSphere(); // radius 0.5 at the origin
void drawSquare(); // 1 x 1 in the plane z = 0, centred on the origin

} // namespace simhaptics::test
