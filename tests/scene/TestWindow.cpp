#include "TestWindow.h"

#include <GL/freeglut.h>

namespace palpix::test {

namespace {

constexpr int kRgbBytes = 3;
constexpr int kSettleEvents = 10; // event pumps for the window to be mapped and sized

void drawNothing() {}

int toPixel(double viewCoordinate) {
    return static_cast<int>((viewCoordinate + 1.0) / 2.0 * TestWindow::kSize);
}

} // namespace

void TestWindow::open() {
    static const bool opened = [] {
        int argc = 1;
        char name[] = "scene_tests";
        char *argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
        glutInitWindowSize(kSize, kSize);
        glutCreateWindow("scene tests");
        glutDisplayFunc(drawNothing);
        for (int i = 0; i < kSettleEvents; ++i) glutMainLoopEvent();
        return true;
    }();
    (void)opened;
}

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
