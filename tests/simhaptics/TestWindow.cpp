/*
 * Keeps one GLUT window for the whole process and draws the test shapes into it. openWindow has to
 * come first: it makes the context and sets the -1..1 view and the depth test that the drawing
 * relies on. The draw functions only add to the buffers, so a fresh picture needs clearWindow
 * before it.
 */
#include "TestWindow.h"

#include <GL/freeglut.h>

namespace simhaptics::test {

namespace {

constexpr int kSettleEvents = 10; // event pumps for the window to be mapped and sized
constexpr int kSphereSlices = 64;

void drawNothing() {}

} // namespace

void openWindow() {
    static const bool opened = [] {
        int argc = 1;
        char name[] = "simhaptics_device_tests";
        char *argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
        glutInitWindowSize(kWindowSize, kWindowSize);
        glutCreateWindow("simhaptics tests");
        // freeglut ends the program if it has to draw a window without a display callback, so this
        // comes before the events are pumped.
        glutDisplayFunc(drawNothing);
        for (int i = 0; i < kSettleEvents; ++i) glutMainLoopEvent();
        glViewport(0, 0, kWindowSize, kWindowSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_TEST);
        return true;
    }();
    (void)opened;
}

void clearWindow() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void drawSphere() { glutSolidSphere(0.5, kSphereSlices, kSphereSlices); }

void drawSquare() {
    glBegin(GL_POLYGON);
    glVertex3f(-0.5f, -0.5f, 0.0f);
    glVertex3f(0.5f, -0.5f, 0.0f);
    glVertex3f(0.5f, 0.5f, 0.0f);
    glVertex3f(-0.5f, 0.5f, 0.0f);
    glEnd();
}

} // namespace simhaptics::test
