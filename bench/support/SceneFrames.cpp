/*
 * Runs one XYScene in a GLUT window, frame by frame, and offers a bare sphere frame to set beside
 * it. startScene comes first: it makes the scene that libraryFrame, resizeWindow and closeScene
 * use without a null check. After closeScene, reopenScene must run before any of these, and it
 * keeps the same window. batchMilliseconds times whatever frame function it is given.
 */
#include "SceneFrames.h"

#include "GlutWindow.h"
#include "scene/SceneShapes.h"
#include "scene/XYScene.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace palpix::bench {

namespace {

constexpr int kMostResizeEvents = 200; // event pumps for the window to take its new size

std::unique_ptr<XYScene> scene; // client thread; lives until the process ends

void dropReport(const Message * /*report*/) {}

[[noreturn]] void giveUp(const char *why) {
    std::fprintf(stderr, "bench: %s\n", why);
    std::exit(EXIT_FAILURE);
}

} // namespace

void startScene(const char *title, int size) {
    test::openGlutWindow(title, size);
    scene = std::make_unique<XYScene>(dropReport);
    if (!scene->initHaptics()) giveUp("the haptic device did not open");
    scene->initGraphics();
    // Last, since it also hands the size to the scene, which must exist by then.
    resizeWindow(size, size);
}

void closeScene() {
    scene->releaseHaptics();
    scene.reset();
}

void reopenScene() {
    scene = std::make_unique<XYScene>(dropReport);
    if (!scene->initHaptics()) giveUp("the haptic device did not open again");
    scene->initGraphics();
    // The window did not change, so the new scene is told its present size directly.
    scene->resize(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

void resizeWindow(int width, int height) {
    if (glutGet(GLUT_SCREEN_WIDTH) < width || glutGet(GLUT_SCREEN_HEIGHT) < height) {
        std::fprintf(stderr,
                     "bench: a %d x %d window needs a larger screen, e.g.\n"
                     "  xvfb-run -a -s \"-screen 0 %dx%dx24\" COMMAND\n",
                     width, height, width + 100, height + 100);
        std::exit(EXIT_FAILURE);
    }
    glutReshapeWindow(width, height);
    // glutReshapeWindow only asks for the size; it takes effect as events are handled.
    for (int i = 0; i < kMostResizeEvents; ++i) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) break;
    }
    if (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height)
        giveUp("the window did not take its new size");
    glViewport(0, 0, width, height);
    scene->resize(width, height);
}

void libraryFrame() {
    scene->beginHapticFrame();
    scene->preRender();
    scene->render(0, 0);
    scene->endHapticFrame();
    scene->checkEvents();
    glutSwapBuffers();
    glutMainLoopEvent();
}

void bareFrame(void (*beforeSwap)()) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(kAmberRed, kAmberGreen, kAmberBlue);
    test::drawSphere();
    // Runs while the finished picture is still in the back buffer; null skips it.
    if (beforeSwap != nullptr) beforeSwap();
    glutSwapBuffers();
    glutMainLoopEvent();
}

double batchMilliseconds(void (*frame)(), int frames) {
    // Keeps GL work queued earlier out of the time; the second glFinish counts all of the batch's
    // own.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / frames;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // The upper middle of an even count: 1, 2, 3, 4 gives 3. Needs at least one value.
    return values[values.size() / 2];
}

} // namespace palpix::bench
