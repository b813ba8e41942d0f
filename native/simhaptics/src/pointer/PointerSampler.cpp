/*
 * Gives the pointer stylus one sample per call: read takes the pointer from the injected states or
 * the window system, and sample maps it into view coordinates through the GL state current at that
 * moment.
 */
#include "pointer/PointerSampler.h"

#include "capture/Matrix4.h"
#include "pointer/PointerMapping.h"
#include "pointer/WindowPointer.h"

#include <GL/gl.h>

#include <cstdio>

namespace simhaptics {

void PointerSampler::inject(const PointerState &pointer) { injected.push_back(pointer); }

bool PointerSampler::read(PointerState *pointer) {
    // Once a state was injected, the window system is asked no more.
    if (!injected.empty()) {
        lastInjected = injected.front();
        injected.pop_front();
    }
    // With A and B injected, three calls give A, B and B, since lastInjected is never cleared.
    if (lastInjected) {
        *pointer = *lastInjected;
        return true;
    }
    switch (readWindowPointer(pointer)) {
    case PointerReading::Read:
        // Rearms the message, so that a window lost after being found is reported again.
        saidNoWindow = false;
        return true;
    case PointerReading::NoWindow:
        if (!saidNoWindow) {
            std::fprintf(stderr, "palpix-sim: the pointer stylus finds no window under the "
                                 "current GL context; the stylus holds still\n");
            std::fflush(stderr);
            saidNoWindow = true;
        }
        return false;
    case PointerReading::Elsewhere:
        return false;
    }
    return false;
}

PointerSample PointerSampler::sample() {
    PointerSample sample;
    PointerState pointer;
    if (!read(&pointer)) return sample;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // With a viewport of no width or height, pointerInView returns before it marks the pointer as
    // mapped.
    sample.pointer =
        pointerInView(pointer, Viewport{viewport[0], viewport[1], viewport[2], viewport[3]},
                      currentMatrix(GL_PROJECTION_MATRIX), currentMatrix(GL_MODELVIEW_MATRIX));
    sample.pressed = pointer.leftButton;
    return sample;
}

} // namespace simhaptics
