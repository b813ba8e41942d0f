#include "pointer/WindowPointer.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace simhaptics {

namespace {

// Catches the X errors of the requests made here (a drawable that is no window, or
// one destroyed under us), which Xlib's default handler would answer by ending the
// process; any other error goes on to the handler that was in place. Xlib keeps one
// handler for the process, so this is set only for the two requests of a reading.
class ErrorCatch {
public:
    explicit ErrorCatch(Display *watched) {
        display = watched;
        firstSerial = NextRequest(watched);
        caught = false;
        previous = XSetErrorHandler(&ErrorCatch::onError);
    }
    ~ErrorCatch() { XSetErrorHandler(previous); }
    ErrorCatch(const ErrorCatch &) = delete;
    ErrorCatch &operator=(const ErrorCatch &) = delete;

    bool failed() const { return caught; }

private:
    static int onError(Display *from, XErrorEvent *error) {
        if (from == display && error->serial >= firstSerial) {
            caught = true;
            return 0;
        }
        return previous != nullptr ? previous(from, error) : 0;
    }

    // Client thread, while a reading is made.
    static inline Display *display = nullptr;
    static inline unsigned long firstSerial = 0;
    static inline bool caught = false;
    static inline XErrorHandler previous = nullptr;
};

} // namespace

bool readDrawableSize(int *width, int *height) {
    Display *display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == None) return false;
    ErrorCatch errors(display);
    Window root = None;
    int x = 0, y = 0;
    unsigned int columns = 0, rows = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, drawable, &root, &x, &y, &columns, &rows, &border, &depth) ||
        errors.failed())
        return false;
    *width = static_cast<int>(columns);
    *height = static_cast<int>(rows);
    return true;
}

PointerReading readWindowPointer(PointerState *pointer) {
    Display *display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == None) return PointerReading::NoWindow;

    ErrorCatch errors(display);
    Window root = None;
    Window child = None;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth) ||
        errors.failed())
        return PointerReading::NoWindow;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    const Bool sameScreen = XQueryPointer(display, drawable, &root, &child, &rootX, &rootY,
                                          &windowX, &windowY, &buttons);
    if (errors.failed()) return PointerReading::NoWindow;
    if (!sameScreen) return PointerReading::Elsewhere;
    pointer->x = windowX;
    pointer->y = windowY;
    pointer->windowWidth = static_cast<int>(width);
    pointer->windowHeight = static_cast<int>(height);
    pointer->leftButton = (buttons & Button1Mask) != 0;
    return PointerReading::Read;
}

} // namespace simhaptics
