#include "bridge/WindowSystem.h"

#include "bridge/CanvasWindow.h"
#include "bridge/ConsoleLine.h"
#include "bridge/JavaGateway.h"
#include "bridge/Process.h"
#include "bridge/ProcessEnd.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace {

constexpr int kFailureStatus = -1;
constexpr int kXlibLostStatus = 1; // how Xlib's own handling ends a lost connection
// A connection whose server hung up or failed, as poll sees it without reading.
constexpr short kHungUp = POLLRDHUP | POLLHUP | POLLERR | POLLNVAL;
constexpr int kLineSize = 256;  // [bytes]
constexpr int kCauseSize = 160; // [bytes]

constexpr WindowSystemState &state = process.windowSystem;

[[noreturn]] void fail(const char *line) {
    // When another thread's end came first (its exit tears the window down under this
    // thread, or it lost its own connection to the same server), that end stands.
    beginOwnEnd();
    if (state.failing) std::_Exit(kFailureStatus);
    state.failing = true;
    printLine(stderr, line);
    sendStop(kStopWindowSystemFailed);
    endWithoutExitHandlers(kFailureStatus);
}

// Passes another thread's error on to the handler before ours. A toolkit that passes
// what it does not know back to the handler it replaced (ours) gets it ignored instead
// of an endless round.
template <typename Handler, typename... Args> int passOn(Handler handler, Args... args) {
    thread_local bool passing = false;
    if (passing || handler == nullptr) return 0;
    passing = true;
    const int result = handler(args...);
    passing = false;
    return result;
}

// Any thread: asks the kernel whether the server hung up, without touching Xlib.
bool windowConnectionLost() {
    Display *const display = state.windowConnection.load();
    if (display == nullptr) return false;
    pollfd connection{ConnectionNumber(display), POLLRDHUP, 0};
    return ::poll(&connection, 1, 0) == 1 && (connection.revents & kHungUp) != 0;
}

// Asked once, by the exit handler: the handlers that run after it close GLUT's connection and
// free it, so no thread may look at it after this. A GLUT that ended the process itself (the
// window's close button of a raw host) has closed it already.
bool windowConnectionLostAtExit() {
    const bool lost = glutGet(GLUT_INIT_STATE) != 0 && windowConnectionLost();
    state.windowConnection.store(nullptr);
    return lost;
}

[[noreturn]] void failOnLostConnection(Display *display) {
    char line[kLineSize];
    std::snprintf(line, sizeof line, "Lost the connection to the X display \"%s\"",
                  DisplayString(display));
    fail(line);
}

// Another thread's error goes to the handler before ours, unless the process is ending: a
// window toolkit's thread still runs while the exit handlers tear windows down, and its
// errors then (a focus given to a window going away) must not end the process a second
// time, with another status.
int onXError(Display *display, XErrorEvent *error) {
    if (!onDeviceThread())
        return processEnding() ? 0 : passOn(state.previousErrorHandler.load(), display, error);
    if (errorOfCanvasGoing(display, error->resourceid)) return 0;
    // The server destroys a killed client's windows once it has closed the client's
    // connection: an error about them on another connection of this thread (the desktop
    // watch) is that loss, met first.
    if (windowConnectionLost()) failOnLostConnection(state.windowConnection.load());
    char cause[kCauseSize];
    XGetErrorText(display, error->error_code, cause, sizeof cause);
    char line[kLineSize];
    std::snprintf(line, sizeof line, "X error on display \"%s\": %s (request %d.%d)",
                  DisplayString(display), cause, error->request_code, error->minor_code);
    fail(line);
}

// Must not return on the device thread: Xlib ends the process itself when it does. On
// another thread (a host's window toolkit) the handler before ours has its say; when the
// window's connection is gone as well, the server is, and the process ends as Xlib's own
// handling would end it, but without the exit handlers.
int onXIOError(Display *display) {
    if (onDeviceThread()) failOnLostConnection(display);
    const int result = passOn(state.previousIOErrorHandler.load(), display);
    if (windowConnectionLost()) endElsewhereWithoutExitHandlers(kXlibLostStatus);
    return result;
}

// The window connection's own end of a lost connection, which Xlib calls once the
// process-wide handler has returned: a host's window toolkit (AWT) may have put its own
// in place of ours, and it returns. Without this the device thread would run the exit
// handlers from inside GL, while the toolkit's thread runs them for its own connection.
[[noreturn]] void onWindowConnectionLost(Display *display, void *) {
    if (!onDeviceThread()) endElsewhereWithoutExitHandlers(kXlibLostStatus);
    failOnLostConnection(display);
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

bool displayOpens(Display *&check) {
    closeDisplayCheck(check);
    check = XOpenDisplay(nullptr);
    if (check != nullptr) return true;
    const char *name = XDisplayName(nullptr);
    std::fprintf(stderr, "Could not open the X display \"%s\"%s\n", name,
                 name[0] == '\0' ? " (DISPLAY is not set)" : "");
    std::fflush(stderr);
    return false;
}

void closeDisplayCheck(Display *&check) {
    if (check != nullptr) XCloseDisplay(check);
    check = nullptr;
}

void endOnWindowSystemFailure() {
    keepWindowSystemHandlers();
    glutInitErrorFunc(onGlutError);
}

void keepWindowSystemHandlers() {
    const XErrorHandler error = XSetErrorHandler(onXError);
    if (error != onXError) state.previousErrorHandler.store(error);
    const XIOErrorHandler lost = XSetIOErrorHandler(onXIOError);
    if (lost != onXIOError) state.previousIOErrorHandler.store(lost);
}

void watchWindowConnection() {
    Display *const display = glXGetCurrentDisplay();
    if (display == nullptr) return;
    XSetIOErrorExitHandler(display, onWindowConnectionLost, nullptr);
    state.windowConnection.store(display);
    skipExitHandlersWhen(windowConnectionLostAtExit);
}

void checkWindowExists() {
    Display *const display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == None) return;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
}

void sendWindowDestroyed() {
    Display *const display = state.windowConnection.load();
    if (display != nullptr) XSync(display, False);
}
