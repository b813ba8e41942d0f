// The session's GL window inside a host's AWT canvas, for a host that gave the canvas's X
// window (canvasWindow). GLUT still makes and drives the window; once made, it is taken from
// the window manager (override-redirect), made a child of the canvas that fills it, and
// selects only the events GLUT needs to draw: pointer and keys go on to the canvas, so the
// host's toolkit keeps its focus and mouse listeners. The canvas rules the window: its size is
// the window's; while it or any window above it is unmapped the session rests; when it goes,
// so does the window, and the session ends as a window's close does. The X server would destroy
// the child with its parent, and the GL draws into no destroyed window soundly: so the host's
// side takes the child out of the canvas before its toolkit destroys the canvas's window
// (CanvasWindow.release), marking both, and the session ends at the mark. Where that could not
// be done, an X error about the child met after the canvas went is its going, not a failure.
// The canvas is watched on a connection of the library's own, whose events GLUT
// never sees, and only its changes cost a request of the server.
#pragma once

#include <jni.h>

// Windows above the canvas that are watched: the host's frame, the window manager's, a few of
// the toolkit's own in between.
constexpr int kMostCanvasAncestors = 16;

// A session's canvas and its watch; all zero for a session in a window of its own. Device
// thread only.
struct CanvasWatch {
    unsigned long canvas;                          // its X window
    struct _XDisplay *connection;                  // the library's own: GLUT never takes its events
    struct _XDisplay *glut;                        // GLUT's connection, the window's
    unsigned long child;                           // the session's GL window
    unsigned long ancestors[kMostCanvasAncestors]; // above the canvas, below the root; watched
    int ancestorCount;
    unsigned long leavingAtom; // the mark of a canvas that is going
    int width;                 // [pixels] the canvas's, as last made the child's
    int height;
    bool viewable;
    bool viewableRead; // no map, unmap or reparent above the child since
    bool gone;
};

// What the X error handler needs to know of the canvas's going: the session's watch (set while
// a session's window is in a canvas), and the window of the last session whose canvas went,
// whose destroy by GLUT fails after that session's end. Device thread only.
struct CanvasErrors {
    CanvasWatch *session;
    unsigned long earlierGone;
};

// Device thread, when a session starts, under the host's monitor: the canvas the host asked
// for (0: a top-level window, and for a host without the field).
void takeCanvasRequest(CanvasWatch &watch);

// The same for a caller that has the canvas's window itself (the frame benchmark).
void useCanvas(CanvasWatch &watch, unsigned long canvas);

// Whether the session's window goes into a canvas.
bool inCanvas(const CanvasWatch &watch);

// Device thread, once the window is made and its context current: makes it the canvas's child,
// filling it and mapped. When the canvas is gone already the session ends at its first look.
void embedInCanvas(CanvasWatch &watch);

// Device thread, each look between frames: follows the canvas's size and place. True while the
// window cannot be seen because the canvas, or a window above it, is unmapped (the host hid
// it, its frame was minimised): the session rests then, as a hidden window does.
bool canvasSetAside(CanvasWatch &watch);

// Whether the canvas's window, and with it the session's, is gone.
bool canvasGone(const CanvasWatch &watch);

// Device thread, as the session's window goes: the watch of the canvas ends.
void forgetCanvas(CanvasWatch &watch);

// From the X error handler, on the device thread: whether an error on `display` about the X
// resource `resource` is the canvas's going (about the child, or the canvas, or met on the
// watch's own connection), to be passed over.
bool errorOfCanvasGoing(struct _XDisplay *display, unsigned long resource);

// CanvasWindow.windowOf(Canvas) of the host package: the canvas's X window, read through
// AWT's native interface on the calling thread; throws IllegalStateException, saying why, when
// there is none.
extern "C" JNIEXPORT jlong JNICALL PALPIX_JNI_CANVAS_WINDOW(JNIEnv *env, jclass type,
                                                            jobject canvas);

// CanvasWindow.release(long) of the host package, on the host's thread that removes the canvas,
// before its window is destroyed: marks the canvas as going, and takes the library's windows
// in it out (unmapped, under the root), on a connection of its own; returns once the X server
// has done so.
extern "C" JNIEXPORT void JNICALL PALPIX_JNI_CANVAS_RELEASE(JNIEnv *env, jclass type, jlong canvas);
