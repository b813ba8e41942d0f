#include "XWindows.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace palpix::test {

namespace {

constexpr long kSourcePager = 2; // _NET_CLOSE_WINDOW's source indication: a pager, as wmctrl

int ignoreError(Display *, XErrorEvent *) { return 0; }

Display *openDisplay() {
    Display *display = XOpenDisplay(nullptr);
    if (display != nullptr) return display;
    std::fprintf(stderr, "driver test: no X display\n");
    std::_Exit(EXIT_FAILURE);
}

} // namespace

bool windowExists(unsigned long window) {
    Display *display = openDisplay();
    // A window gone is an error of this question: the answer, not a failure. The handlers
    // are the whole process's, so the library's come back at once.
    const XErrorHandler before = XSetErrorHandler(ignoreError);
    XWindowAttributes attributes;
    const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(before);
    XCloseDisplay(display);
    return exists;
}

void askWindowManagerToClose(unsigned long window) {
    Display *display = openDisplay();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = kSourcePager;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XCloseDisplay(display);
}

} // namespace palpix::test
