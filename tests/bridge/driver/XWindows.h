// The test's own look at the X server, on a connection of its own: whether a window still
// exists, and the window manager's close as a pager (wmctrl -c) asks for it.
#pragma once

namespace palpix::test {

// Whether the X server still has `window`; asks on a new connection, after the server has
// carried out every request sent before.
bool windowExists(unsigned long window);

// Asks the window manager to close `window` (_NET_CLOSE_WINDOW to the root window): the
// manager then sends the window its WM_DELETE_WINDOW.
void askWindowManagerToClose(unsigned long window);

} // namespace palpix::test
