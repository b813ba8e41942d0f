// The window system's failures as the library's own: a display that cannot be opened
// is a failed start, and an X error, a lost X connection or a fatal GLUT error after
// the start ends the process like any other failure, with "stop" to the host.
#pragma once

// Opens the display that GLUT will open (DISPLAY). False, after a line on standard error
// naming it, when there is none. The connection stays open until closeDisplayCheck: an X
// server left without clients resets, which would cost GLUT's connection a server start.
bool displayOpens();
void closeDisplayCheck();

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
