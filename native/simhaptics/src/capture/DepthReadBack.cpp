#include "capture/DepthReadBack.h"

#include "capture/DepthToHeight.h"
#include "pointer/WindowPointer.h"

#include <algorithm>

namespace simhaptics {

namespace {

// Put where a read is to write, to see whether it did: a depth a hair off the near
// plane, which shapes seldom have.
constexpr GLuint kUnwrittenMark = 1;
// Small enough that a band stays in the cache between its read and its pass [pixels].
constexpr std::size_t kBandPixels = 64 * 1024;

} // namespace

int bandRows(int width) {
    return static_cast<int>(
        std::max<std::size_t>(1, kBandPixels / static_cast<std::size_t>(width)));
}

PackedDepthRead::PackedDepthRead() {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

PackedDepthRead::~PackedDepthRead() { glPopClientAttrib(); }

// A read writes all of them or, clipped, a rectangle that leaves a first or last pixel
// out: only then, or when a depth is the mark itself, are they read again over glClear's
// depth, which spares filling every band first.
void readBand(GLint x, GLint y, int width, int rows, GLuint *depths) {
    const std::size_t count = static_cast<std::size_t>(rows) * width;
    depths[0] = depths[count - 1] = kUnwrittenMark;
    glReadPixels(x, y, width, rows, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths);
    if (depths[0] != kUnwrittenMark && depths[count - 1] != kUnwrittenMark) return;
    std::fill_n(depths, count, kClearedDepthBits);
    glReadPixels(x, y, width, rows, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths);
}

Unrenderable unrenderableDrawable() {
    Unrenderable found;
    if (!readDrawableSize(&found.width, &found.height)) return found;
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    found.mostWidth = most[0];
    found.mostHeight = most[1];
    found.found = most[0] > 0 && most[1] > 0 && (found.width > most[0] || found.height > most[1]);
    return found;
}

} // namespace simhaptics
