// The mouse pointer, read from the window system (X11) relative to the window that the
// current GL context draws into, and that drawable's size. The library registers no
// input callbacks of its own with the client's window toolkit: it asks the X server, on
// the context's own connection through XCB, whose requests return their own errors, so
// that no error of theirs reaches Xlib's process-wide handler. The size is asked again
// only when the drawable or the viewport changes (a reshape sets the viewport), the
// pointer once a frame.
// Client thread only: it needs the current GL context.
#pragma once

#include "pointer/PointerState.h"

namespace simhaptics {

enum class PointerReading {
    Read,      // `pointer` holds where it is
    NoWindow,  // no GL context current, or its drawable is not a window of an X display
    Elsewhere, // the pointer is on another screen than the window
};

PointerReading readWindowPointer(PointerState *pointer);

// The size of the drawable that the current GL context draws into [px]; false when there
// is none (no context current, or its drawable no drawable of an X display).
bool readDrawableSize(int *width, int *height);

} // namespace simhaptics
