#include "pointer/WindowPointer.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace simhaptics {

namespace {

// What XCB hands back (a reply, an error) is the caller's to free.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <class Reply> using Owned = std::unique_ptr<Reply, FreeReply>;

// The drawable of the current GL context, and the viewport it is drawn in.
struct Drawable {
    Display *display = nullptr;
    GLXDrawable id = None;
    GLint viewport[4] = {0, 0, 0, 0};

    bool operator==(const Drawable &other) const {
        return display == other.display && id == other.id &&
               std::equal(std::begin(viewport), std::end(viewport), std::begin(other.viewport));
    }
};

bool currentDrawable(Drawable *current) {
    current->display = glXGetCurrentDisplay();
    current->id = glXGetCurrentDrawable();
    if (current->display == nullptr || current->id == None) return false;
    glGetIntegerv(GL_VIEWPORT, current->viewport);
    return true;
}

// The size last asked for, and of what. The current GL context is the calling thread's,
// and so is this.
struct KnownSize {
    Drawable of;
    bool found = false; // the drawable was one of the X server's
    int width = 0;      // [px]
    int height = 0;
};
thread_local KnownSize known;

bool askSize(const Drawable &drawable, int *width, int *height) {
    xcb_connection_t *connection = XGetXCBConnection(drawable.display);
    xcb_generic_error_t *failed = nullptr;
    const Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, static_cast<xcb_drawable_t>(drawable.id)),
        &failed));
    const Owned<xcb_generic_error_t> error(failed);
    if (!geometry) return false;
    *width = geometry->width;
    *height = geometry->height;
    return true;
}

bool sizeOf(const Drawable &drawable, int *width, int *height) {
    if (!(known.of == drawable)) {
        known.of = drawable;
        known.found = askSize(drawable, &known.width, &known.height);
    }
    *width = known.width;
    *height = known.height;
    return known.found;
}

} // namespace

bool readDrawableSize(int *width, int *height) {
    Drawable drawable;
    return currentDrawable(&drawable) && sizeOf(drawable, width, height);
}

PointerReading readWindowPointer(PointerState *pointer) {
    Drawable drawable;
    int width = 0, height = 0;
    if (!currentDrawable(&drawable) || !sizeOf(drawable, &width, &height))
        return PointerReading::NoWindow;
    xcb_connection_t *connection = XGetXCBConnection(drawable.display);
    xcb_generic_error_t *failed = nullptr;
    const Owned<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(drawable.id)),
        &failed));
    const Owned<xcb_generic_error_t> error(failed);
    if (!reply) return PointerReading::NoWindow; // the drawable is no window, or is gone
    if (!reply->same_screen) return PointerReading::Elsewhere;
    pointer->x = reply->win_x;
    pointer->y = reply->win_y;
    pointer->windowWidth = width;
    pointer->windowHeight = height;
    pointer->leftButton = (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
    return PointerReading::Read;
}

} // namespace simhaptics
