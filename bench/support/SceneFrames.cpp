#include "SceneFrames.h"

#include "GlutWindow.h"
#include "scene/SceneShapes.h"
#include "scene/XYScene.h"

#include <GL/freeglut.h>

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
    resizeWindow(size);
}

void resizeWindow(int size) {
    if (glutGet(GLUT_SCREEN_WIDTH) < size || glutGet(GLUT_SCREEN_HEIGHT) < size) {
        std::fprintf(stderr,
                     "bench: a %d x %d window needs a larger screen, e.g.\n"
                     "  xvfb-run -a -s \"-screen 0 2100x2100x24\" COMMAND\n",
                     size, size);
        std::exit(EXIT_FAILURE);
    }
    glutReshapeWindow(size, size);
    for (int i = 0; i < kMostResizeEvents; ++i) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == size && glutGet(GLUT_WINDOW_HEIGHT) == size) break;
    }
    if (glutGet(GLUT_WINDOW_WIDTH) != size || glutGet(GLUT_WINDOW_HEIGHT) != size)
        giveUp("the window did not take its new size");
    glViewport(0, 0, size, size);
    scene->resize(size, size);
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
    if (beforeSwap != nullptr) beforeSwap();
    glutSwapBuffers();
    glutMainLoopEvent();
}

} // namespace palpix::bench
