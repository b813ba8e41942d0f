// The depth buffer read back as its own 32-bit integers, a band of rows at a time, and
// the check that the drawable is one the GL renders at all. Client thread only: it needs
// the current GL context.
#pragma once

#include <GL/gl.h>

#include <cstddef>

namespace simhaptics {

// [rows] of a band of a region `width` pixels wide: small enough that a band stays in
// the processor's cache between its read and its conversion, at least one.
int bandRows(int width);

// While it lives, the client's pixel-store settings are set aside for a plain read of
// packed integers, and then restored.
class PackedDepthRead {
public:
    PackedDepthRead();
    ~PackedDepthRead();
    PackedDepthRead(const PackedDepthRead &) = delete;
    PackedDepthRead &operator=(const PackedDepthRead &) = delete;
};

// `rows` rows of `width` depths from window pixel x, y into `depths`, glClear's depth
// wherever the read leaves a pixel unwritten (the part of a viewport outside the window),
// never a wall at the near plane. Within a PackedDepthRead.
void readBand(GLint x, GLint y, int width, int rows, GLuint *depths);

// A drawable larger than the GL renders, whose depth buffer is no drawing (the renderer
// has none, or crashes) [px].
struct Unrenderable {
    bool found = false;
    int width = 0, height = 0;         // of the drawable
    int mostWidth = 0, mostHeight = 0; // GL_MAX_VIEWPORT_DIMS
};

// The current window against the largest viewport the GL has; nothing found where no
// window is current.
Unrenderable unrenderableDrawable();

} // namespace simhaptics
