/*
 * Finds how large a window may be, then makes one within that size. windowSizeLimit answers from
 * the screen's size where it can and otherwise calls glLimit, which builds a throwaway window and
 * context. Its result is passed to createRenderableWindow, so it is asked first.
 */
#include "bridge/RenderableWindow.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLargestXSide = 65535; // [px] X sends a window's width and height in 16 bits

// [px] GL_MAX_VIEWPORT_DIMS of a context made current on a 1 x 1 window that is never
// mapped, or X's limit where none can be made: the window's own start then fails as it would.
WindowSizeLimit glLimit(Display *display) {
    int wanted[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    XVisualInfo *visual = glXChooseVisual(display, DefaultScreen(display), wanted);
    if (visual == nullptr) return {kLargestXSide, kLargestXSide};
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes{};
    // A window whose visual differs from the root's needs a colormap of that visual, or
    // XCreateWindow fails with BadMatch.
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap, &attributes);
    const GLXContext context = glXCreateContext(display, visual, nullptr, True);
    GLint most[2] = {kLargestXSide, kLargestXSide};
    if (context != nullptr && glXMakeCurrent(display, window, context)) {
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
        // Released first, since GLX puts off destroying a context that is still current.
        glXMakeCurrent(display, None, nullptr);
    }
    if (context != nullptr) glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFreeColormap(display, attributes.colormap);
    XFree(visual);
    // Waits for the server, so errors from these requests arrive here.
    XSync(display, False);
    return {std::min(most[0], kLargestXSide), std::min(most[1], kLargestXSide)};
}

} // namespace

WindowSizeLimit windowSizeLimit(Display *display, int width, int height) {
    const Screen *screen = DefaultScreenOfDisplay(display);
    const WindowSizeLimit onScreen{WidthOfScreen(screen), HeightOfScreen(screen)};
    // On a 1920 x 1080 screen, 1920 x 1200 fails by height alone and goes to glLimit.
    if (onScreen.fits(width, height)) return onScreen;
    return glLimit(display);
}

int createRenderableWindow(const char *title, int width, int height, WindowSizeLimit limit) {
    if (!limit.fits(width, height)) {
        // Each side is cut alone, so proportions may change: 20000 x 1000 under 16384 x 16384
        // becomes 16384 x 1000.
        width = std::min(width, limit.width);
        height = std::min(height, limit.height);
        std::fprintf(stderr, "The window is %d x %d pixels: the GL renders no more than %d x %d\n",
                     width, height, limit.width, limit.height);
        std::fflush(stderr);
    }
    glutInitWindowSize(width, height);
    return glutCreateWindow(title);
}
