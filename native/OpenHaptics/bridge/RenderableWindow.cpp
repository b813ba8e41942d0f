#include "bridge/RenderableWindow.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>

int createRenderableWindow(const char *title, int width, int height) {
    glutInitWindowSize(width, height);
    const int window = glutCreateWindow(title);
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    const int madeWidth = glutGet(GLUT_WINDOW_WIDTH);
    const int madeHeight = glutGet(GLUT_WINDOW_HEIGHT);
    if (most[0] <= 0 || most[1] <= 0 || (madeWidth <= most[0] && madeHeight <= most[1]))
        return window;
    const int fitWidth = std::min(madeWidth, most[0]);
    const int fitHeight = std::min(madeHeight, most[1]);
    glutDestroyWindow(window);
    glutInitWindowSize(fitWidth, fitHeight);
    const int fitted = glutCreateWindow(title);
    std::fprintf(stderr, "The window is %d x %d pixels: the GL renders no more than %d x %d\n",
                 fitWidth, fitHeight, most[0], most[1]);
    std::fflush(stderr);
    return fitted;
}
