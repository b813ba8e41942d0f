// The library's haptic frame in a window of its own beside the same frame in a window made
// the child of another client's window, as a session in an AWT canvas draws it, in one GLUT
// window moved in and out of the parent between batches, in one run: frame rate ratio =
// top-level frame time / embedded frame time. Each frame also does the looks that the
// library's idle callback does between frames: the desktop watch's, and for the embedded
// window the canvas watch's. Batches of the two alternate so that both see the same machine;
// the median batch counts. Fits the default screen of scripts/with-display:
//   scripts/with-display --private build/bench/frame/palpix_embedded_frame_bench
#include "SceneFrames.h"

#include "bridge/CanvasWindow.h"
#include "bridge/DesktopWindow.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {


struct Size {
    int width, height; // [px] of the window
};
constexpr Size kSizes[] = {{400, 400}, {900, 700}};
constexpr double kGoal = 0.95; // least embedded / top-level frame rate, at every size
constexpr int kBatches = 31;   // per placement and size
constexpr int kFramesPerBatch = 10;
constexpr int kWarmUpFrames = 10; // after each move
constexpr int kSettleEvents = 50; // event pumps after a move

Display *own = nullptr; // the bench's connection: the parent's client, as AWT is a canvas's
Window parent = None;   // the canvas's stand-in
Window glWindow = None;
DesktopWatch desktop{};
CanvasWatch canvas{};

void frameOnTop() {
    palpix::bench::libraryFrame();
    windowSetAside(desktop);
}

void frameInCanvas() {
    palpix::bench::libraryFrame();
    windowSetAside(desktop);
    canvasSetAside(canvas);
}

void settle(void (*frame)()) {
    for (int i = 0; i < kSettleEvents; ++i) glutMainLoopEvent();
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
}

void embed(const Size &size) {
    XResizeWindow(own, parent, static_cast<unsigned>(size.width),
                  static_cast<unsigned>(size.height));
    XSync(own, False);
    useCanvas(canvas, parent);
    embedInCanvas(canvas);
    settle(frameInCanvas);
}

void putOnTop(const Size &size) {
    forgetCanvas(canvas);
    XReparentWindow(own, glWindow, DefaultRootWindow(own), 0, 0);
    XMapWindow(own, glWindow);
    XSync(own, False);
    palpix::bench::resizeWindow(size.width, size.height);
    settle(frameOnTop);
}

} // namespace

int main() {
    palpix::bench::startScene("palpix embedded frame bench", kSizes[0].width);
    introduceWindow(desktop);
    glWindow = glXGetCurrentDrawable();
    own = XOpenDisplay(DisplayString(glXGetCurrentDisplay()));
    if (own == nullptr) {
        std::fprintf(stderr, "bench: no second connection to the X display\n");
        return EXIT_FAILURE;
    }
    parent = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(own, parent);
    XSync(own, False);

    std::printf("%-12s %16s %16s %8s\n", "size [px]", "top-level [ms]", "embedded [ms]", "ratio");
    bool metGoal = true;
    for (const Size &size : kSizes) {
        std::vector<double> onTop, inCanvas;
        for (int b = 0; b < kBatches; ++b) {
            putOnTop(size);
            onTop.push_back(palpix::bench::batchMilliseconds(frameOnTop, kFramesPerBatch));
            embed(size);
            inCanvas.push_back(palpix::bench::batchMilliseconds(frameInCanvas, kFramesPerBatch));
        }
        const double top = palpix::bench::median(onTop);
        const double embedded = palpix::bench::median(inCanvas);
        const double ratio = top / embedded; // embedded frame rate / top-level frame rate
        metGoal = metGoal && ratio >= kGoal;
        std::printf("%4d x %-5d %16.3f %16.3f %8.3f\n", size.width, size.height, top, embedded,
                    ratio);
    }
    std::printf("goal: embedded frame rate at least %.2f of the top-level one: %s\n", kGoal,
                metGoal ? "met" : "NOT met");
    return EXIT_SUCCESS;
}
