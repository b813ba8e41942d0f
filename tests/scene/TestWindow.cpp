/*
 * Opens the scene tests' window and reads its back buffer, whole or one pixel at a time, as
 * tightly packed RGB bytes.
 */
#include "TestWindow.h"

#include "GlutWindow.h"

#include <GL/gl.h>

namespace palpix::test {

namespace {

constexpr int kRgbBytes = 3;

// Maps -1..1 onto the window's pixels and cuts off the fraction: 0.9 gives 1.9 / 2 * 256 = 243.2,
// so pixel 243.
int toPixel(double viewCoordinate) {
    return static_cast<int>((viewCoordinate + 1.0) / 2.0 * TestWindow::kSize);
}

} // namespace

void TestWindow::open() { openGlutWindow("scene tests", kSize); }

std::vector<std::uint8_t> TestWindow::readBackBuffer() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * kRgbBytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<std::uint8_t> TestWindow::pixelAt(double x, double y) {
    std::vector<std::uint8_t> pixel(kRgbBytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(toPixel(x), toPixel(y), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

} // namespace palpix::test
