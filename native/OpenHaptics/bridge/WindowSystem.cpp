#include "bridge/WindowSystem.h"

#include "bridge/JavaGateway.h"
#include "bridge/ProcessEnd.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFailureStatus = -1;
constexpr int kLineSize = 256;  // [bytes]
constexpr int kCauseSize = 160; // [bytes]

// Device thread only; installed once, before the window opens.
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;
bool handlersInstalled = false; // once per process, so that the previous ones stay the host's
bool failing = false; // a failure end has begun; a failure within it (in "stop") ends at once
Display *checkConnection = nullptr; // opened by displayOpens

[[noreturn]] void fail(const char *line) {
    // Another thread's exit tears the window down under the device thread: its end stands.
    pausePoint();
    if (failing) std::_Exit(kFailureStatus);
    failing = true;
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    sendStop(kStopWindowSystemFailed);
    endWithoutExitHandlers(kFailureStatus);
}

int onXError(Display *display, XErrorEvent *error) {
    if (!onDeviceThread()) return previousErrorHandler(display, error);
    char cause[kCauseSize];
    XGetErrorText(display, error->error_code, cause, sizeof cause);
    char line[kLineSize];
    std::snprintf(line, sizeof line, "X error on display \"%s\": %s (request %d.%d)",
                  DisplayString(display), cause, error->request_code, error->minor_code);
    fail(line);
}

// Must not return: Xlib ends the process itself when it does.
int onXIOError(Display *display) {
    if (!onDeviceThread()) return previousIOErrorHandler(display);
    char line[kLineSize];
    std::snprintf(line, sizeof line, "Lost the connection to the X display \"%s\"",
                  DisplayString(display));
    fail(line);
}

// freeglut goes on after its error function returns, into what failed: never return.
void onGlutError(const char *format, va_list args) {
    char cause[kCauseSize];
    std::vsnprintf(cause, sizeof cause, format, args);
    char line[kLineSize];
    std::snprintf(line, sizeof line, "GLUT failed: %s", cause);
    fail(line);
}

} // namespace

bool displayOpens() {
    closeDisplayCheck();
    checkConnection = XOpenDisplay(nullptr);
    if (checkConnection != nullptr) return true;
    const char *name = XDisplayName(nullptr);
    std::fprintf(stderr, "Could not open the X display \"%s\"%s\n", name,
                 name[0] == '\0' ? " (DISPLAY is not set)" : "");
    std::fflush(stderr);
    return false;
}

void closeDisplayCheck() {
    if (checkConnection != nullptr) XCloseDisplay(checkConnection);
    checkConnection = nullptr;
}

void endOnWindowSystemFailure() {
    if (handlersInstalled) return;
    handlersInstalled = true;
    previousErrorHandler = XSetErrorHandler(onXError);
    previousIOErrorHandler = XSetIOErrorHandler(onXIOError);
    glutInitErrorFunc(onGlutError);
}

void checkWindowExists() {
    Display *const display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == None) return;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
}
