// The reach of the pointer stylus: where it will likely be by the next capture's publish.
// It glides from where it is to the newest sample; the next sample starts a glide that
// the servo runs meanwhile (all of it under the frame clock, part of it under the
// real-time clock), taken to go on from the newest at the pointer's speed now for one
// frame of the recent pace, twice as far for a frame that takes longer or a pointer that
// speeds up, or to turn back a frame's way. The proxy slides along over the surface near
// the stylus: a decision reads between the two (the box holds the proxy as it is), and
// what takes the proxy across meanwhile is at most half the stylus's way in z (along a 45
// degree slope), as the phase it is in says: in at its press speed while the button is
// held, out at its lift speed once released, within the workspace's depth; and a margin.
// What goes further (a sudden jerk, a press begun in the midst of a touch, a proxy left
// behind at a rim) leaves the stylus where nothing was read, and the servo holds it until
// a capture covers it.
#pragma once

#include "capture/StylusReach.h"

#include <array>
#include <chrono>
#include <cstddef>

namespace simhaptics {

class PointerReach : public StylusReach {
public:
    void reach(const DeviceState &now, double ahead, ViewBox *box, double *travel) const override;
    double proxyReach(const DeviceState &now) const override;
    void sampled(const PointerSample &sample, const WorkspaceMapping &mapping,
                 std::chrono::steady_clock::time_point at) override;

    // [mm] around the way it will likely go.
    static constexpr double kMargin = 2.0;
    // Of the pointer's way over a frame at its speed now, what the next is taken to go on:
    // frames of this renderer take up to twice their median now and then.
    static constexpr double kPaceAllowance = 2.0;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kIntervalsTimed = 8; // the median of these sets the pace

    double depthWay(const DeviceState &now, double ahead) const; // [view units]
    double paceShare() const; // of the last interval between samples, a frame of the pace

    // All client thread.
    bool hasLatest = false;   // a sample to glide to
    bool hasEarlier = false;  // and one before it, to go on from
    bool pressed = false;     // the newest sample's button
    Vec3 latest;              // [view units] where the newest sample puts the stylus
    Vec3 earlier;             // the one before
    WorkspaceMapping mapping; // the newest sample is followed under
    Clock::time_point latestTime;
    std::array<double, kIntervalsTimed> intervals{}; // [s] between samples, a ring
    std::size_t intervalsTimed = 0;
};

} // namespace simhaptics
