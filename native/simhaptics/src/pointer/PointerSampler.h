// The client side of the pointer stylus: at each hlBeginFrame, where the mouse pointer
// is (from the window system, or what a test injected) and where that lies in view
// coordinates, through the current GL viewport and matrices. Client thread only.
#pragma once

#include "shared/PointerSample.h"

#include "pointer/PointerState.h"

#include <deque>
#include <optional>

namespace simhaptics {

class PointerSampler {
public:
    // The pointer now, for the stylus; a sample that holds the stylus still when there is
    // no pointer to follow. Says once on standard error that no window was found.
    PointerSample sample();

    // From now on the samples come from these, one a frame, the last one repeated.
    void inject(const PointerState &pointer);

private:
    bool read(PointerState *pointer);

    std::deque<PointerState> injected;        // not yet taken, oldest first
    std::optional<PointerState> lastInjected; // taken last
    bool saidNoWindow = false; // the line was printed; again only after a window was found
};

} // namespace simhaptics
