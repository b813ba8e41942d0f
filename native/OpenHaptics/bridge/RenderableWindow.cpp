#include "bridge/RenderableWindow.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>

void fitWindowToRenderer() {
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    if (most[0] <= 0 || most[1] <= 0 || (width <= most[0] && height <= most[1])) return;
    const int fitWidth = std::min(width, most[0]);
    const int fitHeight = std::min(height, most[1]);
    // Taken before the first frame is drawn: GLUT resizes a window before it redraws it.
    glutReshapeWindow(fitWidth, fitHeight);
    std::fprintf(stderr, "The window is %d x %d pixels: the GL renders no more than %d x %d\n",
                 fitWidth, fitHeight, most[0], most[1]);
    std::fflush(stderr);
}
