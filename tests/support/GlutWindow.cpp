/*
 * Opens a process's one GLUT window and sets a fixed view on it; openGlutWindow must run first, as
 * the GL calls need its current context.
 */
#include "GlutWindow.h"

#include <GL/freeglut.h>

namespace palpix::test {

namespace {

constexpr int kSettleEvents = 10; // event pumps for the window to be mapped and sized

void drawNothing() {}

} // namespace

void openGlutWindow(const char *title, int size) {
    static const bool opened = [title, size] {
        int argc = 1;
        char name[] = "palpix-test";
        char *argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
        glutInitWindowSize(size, size);
        glutCreateWindow(title);
        // freeglut ends the process with an error if it must display a window that has no display
        // callback.
        glutDisplayFunc(drawNothing);
        for (int i = 0; i < kSettleEvents; ++i) glutMainLoopEvent();
        return true;
    }();
    (void)opened;
}

void useLibraryView(int size) {
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A later shape at equal depth still draws over an earlier one.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

} // namespace palpix::test
