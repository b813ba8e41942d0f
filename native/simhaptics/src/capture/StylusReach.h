// Where a stylus source can take the stylus in the time ahead, as the client thread can
// tell: what a capture must cover so that the servo decides on pixels that were read.
#pragma once

#include "shared/HapticEvent.h"
#include "shared/PointerSample.h"
#include "shared/ViewBox.h"
#include "shared/Workspace.h"

#include <chrono>

namespace simhaptics {

class StylusReach {
public:
    virtual ~StylusReach() = default;

    // Client thread: into `box`, view x and y that hold the stylus at every step from the
    // one that left `now` until `ahead` ms after it, before the workspace's bounds, and
    // the longest way it can go meanwhile, in three dimensions [view units]: exactly
    // where the source tells, as far as it likely goes where it cannot.
    virtual void reach(const DeviceState &now, double ahead, ViewBox *box,
                       double *travel) const = 0;

    // Client thread: how far beyond the box a step's decision may read, from the proxy it
    // starts from [view units]. Exactly, no further from the stylus than the proxy is: a
    // slide only comes nearer, and an entry lies on the way from the last proxy.
    virtual double proxyReach(const DeviceState &now) const {
        return distance(now.proxy, now.stylus);
    }

    // Client thread: the pointer sample just handed to the servo, for a source that
    // follows it, the mapping it is followed under, and when it was taken.
    virtual void sampled(const PointerSample & /*sample*/, const WorkspaceMapping & /*mapping*/,
                         std::chrono::steady_clock::time_point /*at*/) {}
};

} // namespace simhaptics
