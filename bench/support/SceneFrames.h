// The two frames the frame benchmarks set side by side, in the one GLUT window of the
// process: the library's haptic frame (the XY scene over the simulated device, as the
// driver runs it for a Java host, less the bridge's few JNI calls) and a bare GLUT frame
// that draws the same sphere in the same window. Client thread only.
#pragma once

#include <vector>

namespace palpix::bench {

// Opens the window at `size` pixels square and the scene's device and haptic context,
// with the environment's device settings (a real-time servo thread by default); ends
// the process with a line on standard error when either cannot be had.
void startScene(const char *title, int size);

// Ends the scene's device session; reopenScene opens a new one, in the window as it is.
void closeScene();
void reopenScene();

// Makes the window `width` x `height` pixels and the view fill it; ends the process when
// the screen is too small for it.
void resizeWindow(int width, int height);

void libraryFrame(); // begin frame, draw the sphere as a depth-buffer shape, end, events, swap
// Clear, draw the same sphere, then `beforeSwap` where given, and swap.
void bareFrame(void (*beforeSwap)() = nullptr);

// The mean time of `frames` frames run back to back [ms], the GL's work finished at both ends.
double batchMilliseconds(void (*frame)(), int frames);

double median(std::vector<double> values);

} // namespace palpix::bench
