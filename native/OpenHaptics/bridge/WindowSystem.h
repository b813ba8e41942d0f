// The window system's failures as the library's own: a display that cannot be opened
// is a failed start, and an X error, a lost X connection or a fatal GLUT error after
// the start ends the process like any other failure, with "stop" to the host.
#pragma once

#include <X11/Xlib.h>

#include <atomic>

// The process's part of this file's own.
struct WindowSystemState {
    // The handlers that ours pass other threads' errors on to; written by the device thread,
    // read by any thread that meets an X error.
    std::atomic<XErrorHandler> previousErrorHandler;
    std::atomic<XIOErrorHandler> previousIOErrorHandler;
    bool failing; // a failure end has begun; a failure within it (in "stop") ends at once
    // GLUT's connection, the window's; written by the device thread, read by an ending thread.
    std::atomic<Display *> windowConnection;
};

// Opens the display that GLUT will open (DISPLAY) as `check`. False, after a line on
// standard error naming it, when there is none. The connection stays open until
// closeDisplayCheck: an X server left without clients resets, which would cost GLUT's
// connection a server start.
bool displayOpens(Display *&check);
void closeDisplayCheck(Display *&check);

// From now on an X error or a lost connection seen on the device thread, and a fatal
// GLUT error, print one line on standard error naming the cause, send "stop" and end
// the process with status 255. The exit handlers are skipped: X's and GL's would use the
// broken connection; the scene is still released. Errors on other threads (a host's own window
// toolkit) still go to the toolkit's handlers, installed before or after ours.
void endOnWindowSystemFailure();

// Device thread, each frame: Xlib's handlers are one for the whole process, and a host's
// window toolkit that starts after the device (AWT, as a Swing window opens) puts its own
// in their place. Ours go back in front, and pass the toolkit's errors on to it.
void keepWindowSystemHandlers();

// Device thread, once the window is current: a lost window connection ends the process as
// above even when a host's window toolkit has since put its own handler in place of
// ours. An end on another thread skips the exit handlers once this connection is lost.
void watchWindowConnection();

// Asks the X server about the current window. A window that another client destroyed is
// only unmapped as far as GLUT knows, so no drawing ever fails on it; the question does,
// and ends the process through the X error handler.
void checkWindowExists();

// Device thread, once GLUT has destroyed a session's window: GLUT queues the destroy, and the
// window would stay on the screen, frozen, until its connection is next flushed. Returns once
// the X server has carried the destroy out.
void sendWindowDestroyed();
