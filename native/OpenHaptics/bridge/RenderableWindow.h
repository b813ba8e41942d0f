// A window no larger than the window system makes and the GL renders. Into a window beyond
// GL_MAX_VIEWPORT_DIMS the renderer draws nothing (Mesa's llvmpipe at 20000²: its depth reads
// give the near plane everywhere) or crashes (at 32767²); one beyond X's 16-bit sizes is an X
// error. So the largest size is learned before the window is made: a host that ends sessions
// has a start asking for more refused, and any other host's window is made as large as the
// GL renders, with one line on standard error that says so.
#pragma once

#include <X11/Xlib.h>

// [px] the largest width and height of a window here.
struct WindowSizeLimit {
    int width;
    int height;

    bool fits(int askedWidth, int askedHeight) const {
        return askedWidth <= width && askedHeight <= height;
    }
    int side() const { return width < height ? width : height; }
};

// Device thread, before GLUT's window is made: the limit that a window of `width` x `height`
// [px] meets on `display`. Every GL renders a window as large as the screen; a larger one is
// measured against a GL context of the library's own, made for the question on `display`.
WindowSizeLimit windowSizeLimit(Display *display, int width, int height);

// Device thread: glutCreateWindow(title) at `width` x `height`, or at what `limit` allows
// where that is less, with the display mode set before. The window made is current.
int createRenderableWindow(const char *title, int width, int height, WindowSizeLimit limit);
