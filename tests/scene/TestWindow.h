// The one GLUT window the scene tests draw into: a real double-buffered window
// with a depth buffer, opened once per process (GLUT cannot be initialised twice).
#pragma once

#include <cstdint>
#include <vector>

namespace palpix::test {

class TestWindow {
public:
    static constexpr int kSize = 256; // [px] width and height

    // Opens the window on first use and makes its context current on the calling thread.
    static void open();

    // The RGB bytes of the back buffer, bottom row first: what render drew this frame.
    static std::vector<std::uint8_t> readBackBuffer();
    // One pixel of the back buffer at the view coordinates (x, y), each in -1..1.
    static std::vector<std::uint8_t> pixelAt(double x, double y);
};

} // namespace palpix::test
