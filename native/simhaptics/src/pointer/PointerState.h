// The mouse pointer as the window system reports it, relative to a window.
#pragma once

namespace simhaptics {

struct PointerState {
    int x = 0; // [px] right of the window's left edge; outside the window when < 0 or >= width
    int y = 0; // [px] down from the window's top edge, likewise
    int windowWidth = 0;  // [px]
    int windowHeight = 0; // [px]
    bool leftButton = false;
};

} // namespace simhaptics
