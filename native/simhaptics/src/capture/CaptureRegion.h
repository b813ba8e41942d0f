// What a shape's capture must cover at hlEndShape: the stylus now, and everywhere the
// stylus source says the stylus will be until the next frame's capture is published, with
// slack for a late frame, and around all of it as far as a step's contact decision can
// read: as far from the stylus as the source says the proxy reaches, grown by the way the
// stylus can go. Client thread only.
//
// Under the frame clock the next capture is published before the steps after it run, so
// the time ahead is one frame's steps exactly; under the real-time clock one and a half
// times the recent frames' median length and a little more, and until a frame is timed, as
// long as a slow frame of a large window takes: a host whose frames pause longer (the
// frame bench's alternating batches, a stall) makes the servo hold meanwhile.
#pragma once

#include "capture/StylusReach.h"
#include "shared/HapticEvent.h"
#include "shared/ViewBox.h"
#include "shared/Workspace.h"

#include <array>
#include <chrono>
#include <memory>

namespace simhaptics {

class CaptureRegion {
public:
    // `frameSteps`: the frame clock's steps a frame, or 0 for the real-time clock.
    CaptureRegion(std::unique_ptr<StylusReach> reach, int frameSteps);

    // At hlBeginFrame, the pointer sample handed to the servo, and the mapping then.
    void pointerSampled(const PointerSample &sample, const WorkspaceMapping &mapping) {
        source->sampled(sample, mapping, Clock::now());
    }

    // At hlEndFrame, when a capture is published.
    void frameEnded();

    // The view box that a capture now must hold, given the device as the servo last left
    // it.
    ViewBox cover(const DeviceState &now, const WorkspaceMapping &mapping) const;

private:
    double ahead() const; // [ms] how far ahead the next capture's publish is awaited

    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kFramesTimed = 8; // the median of these sets the pace

    const std::unique_ptr<StylusReach> source;
    const int frameSteps;
    std::array<double, kFramesTimed> frameLengths{}; // [ms] of the last frames, a ring
    std::size_t framesTimed = 0;
    Clock::time_point lastEnd; // of the last frame ended
    bool ended = false;        // a frame has ended: lastEnd is set
};

} // namespace simhaptics
