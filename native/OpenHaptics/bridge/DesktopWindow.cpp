#include "bridge/DesktopWindow.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <climits>

namespace {

char instanceName[] = "palpix"; // XClassHint takes them unconst
char className[] = "Palpix";
// Of WM_STATE's first item. A manager that keeps a window it has put out of sight (i3's
// scratchpad and other workspaces unmap its frame) marks it withdrawn; a window not yet
// managed has no WM_STATE at all.
constexpr long kWithdrawnState = 0;
constexpr long kIconicState = 3;
constexpr long kMostNetStates = 32; // read of _NET_WM_STATE; a window has a handful

enum AtomIndex { kWmState, kNetWmState, kNetWmStateHidden, kNetWmPid, kAtomCount };
char *atomNames[kAtomCount] = {const_cast<char *>("WM_STATE"), const_cast<char *>("_NET_WM_STATE"),
                               const_cast<char *>("_NET_WM_STATE_HIDDEN"),
                               const_cast<char *>("_NET_WM_PID")};

// Device thread only; set by introduceWindow.
Display *watch = nullptr; // the library's own connection: GLUT never takes its events
Window watched = None;
Atom atoms[kAtomCount] = {};
bool setAside = false;  // as the two properties said when last read
bool stateRead = false; // no change of them since

void nameWindow(Display *display, Window window) {
    XClassHint hint{instanceName, className};
    XSetClassHint(display, window, &hint);
    const long pid = getpid();
    XChangeProperty(display, window, atoms[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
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

// Whether one of the first `most` 32-bit items of the property passes `test`.
template <typename Test> bool anyItem(Atom property, long most, Test test) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(watch, watched, property, 0, most, False, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    bool found = false;
    // Xlib hands 32-bit items as longs.
    const long *items = reinterpret_cast<const long *>(data);
    for (unsigned long i = 0; format == 32 && i < count && !found; ++i) found = test(items[i]);
    if (data != nullptr) XFree(data);
    return found;
}

bool readSetAside() {
    const long hidden = static_cast<long>(atoms[kNetWmStateHidden]);
    return anyItem(atoms[kWmState], 1,
                   [](long state) { return state == kIconicState || state == kWithdrawnState; }) ||
           anyItem(atoms[kNetWmState], kMostNetStates,
                   [hidden](long state) { return state == hidden; });
}

// A change of either property makes the next look read them again.
void takeEvents() {
    while (XPending(watch) > 0) {
        XEvent event;
        XNextEvent(watch, &event);
        if (event.type != PropertyNotify) continue;
        const Atom changed = event.xproperty.atom;
        if (changed == atoms[kWmState] || changed == atoms[kNetWmState]) stateRead = false;
    }
}

} // namespace

void introduceWindow() {
    Display *const display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == None) return;
    XInternAtoms(display, atomNames, kAtomCount, False, atoms);
    nameWindow(display, window);

    forgetWindow();
    watch = XOpenDisplay(DisplayString(display));
    watched = window;
    stateRead = false;
    if (watch == nullptr) return;
    // Sent while the window surely exists: a session closed at once destroys it before the
    // watch's next look, which would send a buffered selection for a window gone.
    XSelectInput(watch, watched, PropertyChangeMask);
    XSync(watch, False);
}

void forgetWindow() {
    if (watch != nullptr) XCloseDisplay(watch);
    watch = nullptr;
    watched = None;
    setAside = false;
    stateRead = false;
}

bool windowSetAside() {
    if (watch == nullptr) return false;
    takeEvents();
    if (!stateRead) {
        // Read after the selection took effect, so no change is missed in between.
        setAside = readSetAside();
        stateRead = true;
    }
    return setAside;
}

bool readWindowArea(WindowArea &area) {
    if (watch == nullptr) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(watch, watched, &attributes) == 0) return false;
    Window child = None;
    int x = 0;
    int y = 0;
    if (XTranslateCoordinates(watch, watched, attributes.root, 0, 0, &x, &y, &child) == 0)
        return false;
    area = WindowArea{x, y, attributes.width, attributes.height};
    return true;
}

bool windowViewable() {
    if (watch == nullptr) return false;
    XWindowAttributes attributes{};
    XGetWindowAttributes(watch, watched, &attributes);
    return attributes.map_state == IsViewable;
}

void catchUpWithWindowSize() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}
