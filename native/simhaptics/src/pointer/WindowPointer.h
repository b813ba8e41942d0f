// The mouse pointer, read from the window system (X11) relative to the window that the
// current GL context draws into. The library registers no input callbacks of its own
// with the client's window toolkit: it asks the X server, once a frame.
// Client thread only: it needs the current GL context.
#pragma once

#include <simhaptics/Simulator.h>

namespace simhaptics {

enum class PointerReading {
    Read,      // `pointer` holds where it is
    NoWindow,  // no GL context current, or its drawable is not a window of an X display
    Elsewhere, // the pointer is on another screen than the window
};

PointerReading readWindowPointer(PointerState *pointer);

// The size of the window that the current GL context draws into [px]; false when there
// is none (no context current, or its drawable no window of an X display).
bool readDrawableSize(int *width, int *height);

} // namespace simhaptics
