#include "bridge/CanvasWindow.h"

#include "bridge/ConsoleLine.h"
#include "bridge/JavaGateway.h"
#include "bridge/LocalRef.h"
#include "bridge/Process.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <jawt.h>
#include <jawt_md.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// What GLUT needs of the child to draw it: exposures, its size and map state, and whether it
// is covered. Pointer and key events are left to the canvas and the host's toolkit.
constexpr long kChildEvents = ExposureMask | StructureNotifyMask | VisibilityChangeMask;
// The canvas and every window above it: their size, map state, parent and end.
constexpr long kWatchedEvents = StructureNotifyMask;
// The child: the same, and the mark of the canvas's going.
constexpr long kWatchedChildEvents = StructureNotifyMask | PropertyChangeMask;
constexpr char kLeavingAtom[] = "_PALPIX_CANVAS_LEAVING";
// The library's windows, by the instance name the desktop watch gives them.
constexpr char kOwnInstance[] = "palpix";
// Where a window taken out of a going canvas waits for its session's end: off every screen.
constexpr int kAway = -32000;  // [pixels]
constexpr int kLineSize = 256; // [bytes]

constexpr char kJawtLibrary[] = "libjawt.so";
constexpr char kJawtEntry[] = "JAWT_GetAWT";
constexpr char kRefusalClass[] = "java/lang/IllegalStateException";

constexpr CanvasErrors &errors = process.canvasErrors;

void fitChild(CanvasWatch &w, int width, int height) {
    if (width == w.width && height == w.height) return;
    w.width = width;
    w.height = height;
    XResizeWindow(w.connection, w.child, static_cast<unsigned>(std::max(1, width)),
                  static_cast<unsigned>(std::max(1, height)));
}

// The window manager that let the child go may also put it back under the root as it forgets it.
void putChildInCanvas(CanvasWatch &w) {
    XReparentWindow(w.connection, w.child, w.canvas, 0, 0);
    XMapWindow(w.connection, w.child);
}

// Watches every window from the canvas's parent up to the root's child, afresh: a window
// manager reparents the host's frame as it manages it.
void watchAncestors(CanvasWatch &w) {
    for (int i = 0; i < w.ancestorCount; i++)
        XSelectInput(w.connection, w.ancestors[i], NoEventMask);
    w.ancestorCount = 0;
    Window below = w.canvas;
    while (w.ancestorCount < kMostCanvasAncestors) {
        Window root = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        const Status found = XQueryTree(w.connection, below, &root, &parent, &children, &count);
        if (children != nullptr) XFree(children);
        if (found == 0 || parent == None || parent == root) return;
        XSelectInput(w.connection, parent, kWatchedEvents);
        w.ancestors[w.ancestorCount++] = parent;
        below = parent;
    }
}

// Read after the selections took effect, so that no change is missed in between.
bool readViewable(const CanvasWatch &w) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(w.connection, w.child, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void take(CanvasWatch &w, const XEvent &event) {
    switch (event.type) {
    case ConfigureNotify:
        if (event.xconfigure.window == w.canvas)
            fitChild(w, event.xconfigure.width, event.xconfigure.height);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == w.canvas || event.xdestroywindow.window == w.child)
            w.gone = true;
        break;
    case ReparentNotify:
        if (event.xreparent.window == w.child && event.xreparent.parent != w.canvas)
            putChildInCanvas(w);
        w.viewableRead = false;
        break;
    case UnmapNotify:
        // The window manager that let the child go unmaps it as it forgets it.
        if (event.xunmap.window == w.child) XMapWindow(w.connection, w.child);
        w.viewableRead = false;
        break;
    case MapNotify:
        w.viewableRead = false;
        break;
    case PropertyNotify:
        if (event.xproperty.window == w.child && event.xproperty.atom == w.leavingAtom)
            w.gone = true;
        break;
    default:
        break;
    }
}

bool marked(Display *display, Window window, Atom atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, window, atom, 0, 1, False, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    if (data != nullptr) XFree(data);
    return type != None;
}

void mark(Display *display, Window window, Atom atom) {
    const long set = 1;
    XChangeProperty(display, window, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&set), 1);
}

// Out of the canvas, where the canvas's destroy does not reach it, and off the screen.
void takeOut(Display *display, Window window) {
    XUnmapWindow(display, window);
    XReparentWindow(display, window, DefaultRootWindow(display), kAway, kAway);
}

bool ownWindow(Display *display, Window window) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) return false;
    const bool own = hint.res_name != nullptr && std::strcmp(hint.res_name, kOwnInstance) == 0;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    return own;
}

// Throws IllegalStateException with the line, unless a call before left an exception.
jlong refuse(JNIEnv *env, const char *line) {
    if (env->ExceptionCheck()) return 0;
    LocalRef type(env, env->FindClass(kRefusalClass));
    if (type.get() != nullptr) env->ThrowNew(static_cast<jclass>(type.get()), line);
    return 0;
}

using GetAwt = jboolean(JNICALL *)(JNIEnv *, JAWT *);

// JAWT_GetAWT of the libjawt.so that the host loaded: the library does not link it, so that a
// host without AWT never needs it.
GetAwt findGetAwt() {
    void *jawt = dlopen(kJawtLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (jawt == nullptr) return nullptr;
    auto entry = reinterpret_cast<GetAwt>(dlsym(jawt, kJawtEntry));
    dlclose(jawt); // the host's load keeps it
    return entry;
}

// The canvas's X window from its locked drawing surface, or None with the reason in `why`
// (kLineSize bytes) when it has none on the display that the library's window opens on.
// Throws nothing: the surface is unlocked and freed through JNI before any exception.
Window lockedWindow(JAWT_DrawingSurface *surface, char *why) {
    JAWT_DrawingSurfaceInfo *info = surface->GetDrawingSurfaceInfo(surface);
    if (info == nullptr || info->platformInfo == nullptr) {
        std::snprintf(why, kLineSize, "the canvas has no native window");
        return None;
    }
    const auto *x11 = static_cast<const JAWT_X11DrawingSurfaceInfo *>(info->platformInfo);
    Window window = x11->drawable;
    const char *awtDisplay = x11->display != nullptr ? DisplayString(x11->display) : "";
    const char *glutDisplay = XDisplayName(nullptr);
    if (std::strcmp(awtDisplay, glutDisplay) != 0) {
        std::snprintf(why, kLineSize,
                      "the canvas is on the X display \"%s\", the haptic workspace opens on \"%s\"",
                      awtDisplay, glutDisplay);
        window = None;
    }
    surface->FreeDrawingSurfaceInfo(info);
    return window;
}

} // namespace

void takeCanvasRequest(CanvasWatch &watch) {
    const jfieldID field = javaBindings.canvasWindowFieldID;
    useCanvas(watch,
              field == nullptr
                  ? None
                  : static_cast<Window>(javaBindings.env->GetLongField(javaBindings.host, field)));
}

void useCanvas(CanvasWatch &watch, unsigned long canvas) {
    watch = CanvasWatch{};
    watch.canvas = canvas;
}

bool inCanvas(const CanvasWatch &watch) { return watch.canvas != None; }

void embedInCanvas(CanvasWatch &w) {
    w.glut = glXGetCurrentDisplay();
    w.child = glXGetCurrentDrawable();
    if (w.glut == nullptr || w.child == None) return;
    errors.session = &w;
    w.connection = XOpenDisplay(DisplayString(w.glut));
    if (w.connection == nullptr) {
        printLine(stderr, "Could not open a second connection to the X display for the canvas");
        w.gone = true;
        return;
    }
    w.leavingAtom = XInternAtom(w.connection, kLeavingAtom, False);
    // A canvas already gone fails these; the error handler then marks it gone.
    XSelectInput(w.connection, w.canvas, kWatchedEvents);
    XSelectInput(w.connection, w.child, kWatchedChildEvents);
    XWindowAttributes canvas{};
    if (XGetWindowAttributes(w.connection, w.canvas, &canvas) == 0) return;
    // Out of the window manager's hands for good: unmapped it lets the window go, and
    // override-redirect it never takes it again.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(w.connection, w.child, CWOverrideRedirect, &attributes);
    XUnmapWindow(w.connection, w.child);
    putChildInCanvas(w);
    fitChild(w, canvas.width, canvas.height);
    XSelectInput(w.glut, w.child, kChildEvents);
    XSync(w.glut, False);
    XSync(w.connection, False);
    // A canvas marked as going before the child came in is left at once: its release found
    // nothing to take out.
    if (marked(w.connection, w.canvas, w.leavingAtom)) {
        takeOut(w.connection, w.child);
        XSync(w.connection, False);
        w.gone = true;
    }
}

bool canvasSetAside(CanvasWatch &w) {
    if (w.connection == nullptr) return w.gone;
    while (!w.gone && XPending(w.connection) > 0) {
        XEvent event;
        XNextEvent(w.connection, &event);
        take(w, event);
    }
    if (!w.gone && !w.viewableRead) {
        watchAncestors(w);
        w.viewable = readViewable(w);
        w.viewableRead = true;
    }
    XFlush(w.connection); // a resize of the child
    return w.gone || !w.viewable;
}

bool canvasGone(const CanvasWatch &watch) { return watch.gone; }

// The child stays known to the error handler until the next session's start: GLUT's destroy
// of it comes after this.
void forgetCanvas(CanvasWatch &w) {
    if (w.connection != nullptr) XCloseDisplay(w.connection);
    w.connection = nullptr;
    if (w.gone) errors.earlierGone = w.child;
}

bool errorOfCanvasGoing(Display *display, unsigned long resource) {
    if (errors.earlierGone != None && resource == errors.earlierGone) return true;
    CanvasWatch *const session = errors.session;
    if (session == nullptr || session->child == None) return false;
    CanvasWatch &w = *session;
    const bool aboutCanvas = resource == w.child || resource == w.canvas;
    if (aboutCanvas) w.gone = true;
    // On the watch's own connection, any window it watches may go at any moment. GLUT's and
    // GL's requests for the child once it is gone fail with ids of their own (its context's).
    return aboutCanvas || (w.connection != nullptr && display == w.connection) ||
           (w.gone && display == w.glut);
}

extern "C" JNIEXPORT jlong JNICALL PALPIX_JNI_CANVAS_WINDOW(JNIEnv *env, jclass, jobject canvas) {
    const GetAwt getAwt = findGetAwt();
    if (getAwt == nullptr) {
        return refuse(env, "AWT's native interface (libjawt.so of the JDK) is not loaded");
    }
    JAWT awt{};
    awt.version = JAWT_VERSION_9;
    if (getAwt(env, &awt) == JNI_FALSE) {
        return refuse(env, "AWT's native interface refused this JDK's version of it");
    }
    JAWT_DrawingSurface *surface = awt.GetDrawingSurface(env, canvas);
    if (env->ExceptionCheck()) return 0;
    if (surface == nullptr) return refuse(env, "the canvas has no drawing surface");
    char why[kLineSize] = "the canvas's drawing surface could not be locked";
    Window window = None;
    if ((surface->Lock(surface) & JAWT_LOCK_ERROR) == 0) {
        window = lockedWindow(surface, why);
        surface->Unlock(surface);
    }
    awt.FreeDrawingSurface(surface);
    if (window == None) return refuse(env, why);
    return static_cast<jlong>(window);
}

extern "C" JNIEXPORT void JNICALL PALPIX_JNI_CANVAS_RELEASE(JNIEnv *, jclass, jlong canvas) {
    Display *const display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const Window going = static_cast<Window>(canvas);
    const Atom leaving = XInternAtom(display, kLeavingAtom, False);
    // The canvas first: a session whose window comes in after this sees the mark and leaves.
    mark(display, going, leaving);
    Window root = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, going, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; i++) {
            if (!ownWindow(display, children[i])) continue;
            // Marked before it moves: its session's watch stops at the mark, and does not put
            // the window back.
            mark(display, children[i], leaving);
            takeOut(display, children[i]);
        }
    }
    if (children != nullptr) XFree(children);
    XSync(display, False);
    XCloseDisplay(display);
}
