#include "bridge/DesktopWindow.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <climits>

namespace {

// Of WM_STATE's first item. A manager that keeps a window it has put out of sight (i3's
// scratchpad and other workspaces unmap its frame) marks it withdrawn; a window not yet
// managed has no WM_STATE at all.
constexpr long kWithdrawnState = 0;
constexpr long kIconicState = 3;
constexpr long kMostNetStates = 32; // read of _NET_WM_STATE; a window has a handful

void nameWindow(Display *display, Window window, Atom pidAtom) {
    char instanceName[] = "palpix"; // XClassHint takes them unconst
    char className[] = "Palpix";
    XClassHint hint{instanceName, className};
    XSetClassHint(display, window, &hint);
    const long pid = getpid();
    XChangeProperty(display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    char *hostList[] = {host};
    XTextProperty machine{};
    if (XStringListToTextProperty(hostList, 1, &machine) != 0) {
        XSetWMClientMachine(display, window, &machine);
        XFree(machine.value);
    }
    // At once: GLUT has just asked for the window to be mapped, and some window managers read
    // the class only as they take a window on. And the server has made the window before
    // the watching connection selects its events.
    XSync(display, False);
}

void internAtoms(Display *display, unsigned long (&atoms)[kDesktopAtomCount]) {
    char wmState[] = "WM_STATE"; // XInternAtoms takes them unconst
    char netWmState[] = "_NET_WM_STATE";
    char netWmStateHidden[] = "_NET_WM_STATE_HIDDEN";
    char netWmPid[] = "_NET_WM_PID";
    char *names[kDesktopAtomCount] = {wmState, netWmState, netWmStateHidden, netWmPid};
    XInternAtoms(display, names, kDesktopAtomCount, False, atoms);
}

// Whether one of the first `most` 32-bit items of the property passes `test`.
template <typename Test>
bool anyItem(const DesktopWatch &watch, Atom property, long most, Test test) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(watch.connection, watch.window, property, 0, most, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    bool found = false;
    // Xlib hands 32-bit items as longs.
    const long *items = reinterpret_cast<const long *>(data);
    for (unsigned long i = 0; format == 32 && i < count && !found; ++i) found = test(items[i]);
    if (data != nullptr) XFree(data);
    return found;
}

bool readSetAside(const DesktopWatch &watch) {
    const long hidden = static_cast<long>(watch.atoms[kNetWmStateHidden]);
    return anyItem(watch, watch.atoms[kWmState], 1,
                   [](long state) { return state == kIconicState || state == kWithdrawnState; }) ||
           anyItem(watch, watch.atoms[kNetWmState], kMostNetStates,
                   [hidden](long state) { return state == hidden; });
}

// A change of either property makes the next look read them again.
void takeEvents(DesktopWatch &watch) {
    while (XPending(watch.connection) > 0) {
        XEvent event;
        XNextEvent(watch.connection, &event);
        if (event.type != PropertyNotify) continue;
        const Atom changed = event.xproperty.atom;
        if (changed == watch.atoms[kWmState] || changed == watch.atoms[kNetWmState])
            watch.stateRead = false;
    }
}

} // namespace

void introduceWindow(DesktopWatch &watch) {
    Display *const display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == None) return;
    forgetWindow(watch);
    internAtoms(display, watch.atoms);
    nameWindow(display, window, watch.atoms[kNetWmPid]);

    watch.connection = XOpenDisplay(DisplayString(display));
    watch.window = window;
    if (watch.connection == nullptr) return;
    // Sent while the window surely exists: a session closed at once destroys it before the
    // watch's next look, which would send a buffered selection for a window gone.
    XSelectInput(watch.connection, watch.window, PropertyChangeMask);
    XSync(watch.connection, False);
}

void forgetWindow(DesktopWatch &watch) {
    if (watch.connection != nullptr) XCloseDisplay(watch.connection);
    watch = DesktopWatch{};
}

bool windowSetAside(DesktopWatch &watch) {
    if (watch.connection == nullptr) return false;
    takeEvents(watch);
    if (!watch.stateRead) {
        // Read after the selection took effect, so no change is missed in between.
        watch.setAside = readSetAside(watch);
        watch.stateRead = true;
    }
    return watch.setAside;
}

bool readWindowArea(const DesktopWatch &watch, WindowArea &area) {
    if (watch.connection == nullptr) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(watch.connection, watch.window, &attributes) == 0) return false;
    Window child = None;
    int x = 0;
    int y = 0;
    if (XTranslateCoordinates(watch.connection, watch.window, attributes.root, 0, 0, &x, &y,
                              &child) == 0)
        return false;
    area = WindowArea{x, y, attributes.width, attributes.height};
    return true;
}

bool windowViewable(const DesktopWatch &watch) {
    if (watch.connection == nullptr) return false;
    XWindowAttributes attributes{};
    XGetWindowAttributes(watch.connection, watch.window, &attributes);
    return attributes.map_state == IsViewable;
}

void catchUpWithWindowSize() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}
