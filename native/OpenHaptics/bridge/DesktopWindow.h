// The haptic window as the desktop sees it: whose window it is, and whether it is mapped
// and shown. A window manager may keep a minimised window mapped and only mark it hidden
// or iconic; GLUT then goes on drawing it, and tells nothing of it without a window-status
// callback. So the window's state is watched on a connection of the library's own, whose
// events GLUT never sees, and read only when the window manager changed it.
#pragma once

// The X atoms the watch reads and writes.
enum DesktopAtom { kWmState, kNetWmState, kNetWmStateHidden, kNetWmPid, kDesktopAtomCount };

// A session's watch of its window; all zero before introduceWindow and after forgetWindow.
// Device thread only.
struct DesktopWatch {
    struct _XDisplay *connection; // the library's own: GLUT never takes its events
    unsigned long window;         // the X window watched
    unsigned long atoms[kDesktopAtomCount];
    bool setAside;  // as the two properties said when last read
    bool stateRead; // no change of them since
};

// Device thread, once the window is made and its context current: names the window for the
// desktop (WM_CLASS "palpix" "Palpix", _NET_WM_PID and WM_CLIENT_MACHINE: taskbars group and
// name it, tools find it by process) and starts watching it.
void introduceWindow(DesktopWatch &watch);

// Device thread, as a session's window goes: the watch of it ends.
void forgetWindow(DesktopWatch &watch);

// Whether the window manager marks the window hidden (_NET_WM_STATE_HIDDEN), iconic (WM_STATE
// Iconic) or withdrawn while it keeps it (WM_STATE Withdrawn: i3's scratchpad and other
// workspaces, whose frames it unmaps): the user has set it aside, mapped or not. Asks the X
// server only after the manager changed one of the two.
bool windowSetAside(DesktopWatch &watch);

// The window's inner area on the screen, in the X server's pixels, its corner in root
// coordinates: what a host that places windows of its own beside it needs. Asks the X
// server. False, and `area` untouched, when the window is not watched.
struct WindowArea {
    int x = 0;      // [px] from the screen's left edge
    int y = 0;      // [px] from the screen's top edge
    int width = 0;  // [px]
    int height = 0; // [px]
};
bool readWindowArea(const DesktopWatch &watch, WindowArea &area);

// Whether the window is viewable (it and the frame the window manager put it in are
// mapped): one that GLUT does not draw is covered by other windows. Asks the X server.
bool windowViewable(const DesktopWatch &watch);

// Device thread, before the first frame: GL's buffers take the window's size at a buffer swap
// (Mesa's software driver does so), and a window manager that gave the window a size of its
// own before the first frame (a tiling one does) would have that frame drawn, and felt, at
// the size asked for: cut. One cleared picture is shown first.
void catchUpWithWindowSize();
