// Where a stylus source can take the stylus in the time ahead, as the client thread can
// tell: what a capture must cover so that the servo decides on pixels that were read.
#pragma once

#include "shared/HapticEvent.h"
#include "shared/PointerSample.h"
#include "shared/ViewBox.h"
#include "shared/Workspace.h"

namespace simhaptics {

class StylusReach {
public:
    virtual ~StylusReach() = default;

    // Client thread: a box of view x and y that holds the stylus at every step from the
    // one that left `now` until `ahead` ms after it, before the workspace's bounds, and
    // the longest way it can go meanwhile, in three dimensions [view units]; false when
    // this source cannot tell (the capture then reads the whole viewport).
    virtual bool reach(const DeviceState &now, double ahead, ViewBox *box,
                       double *travel) const = 0;

    // Client thread: the pointer sample just handed to the servo, for a source that
    // follows it, and the mapping it is followed under.
    virtual void sampled(const PointerSample & /*sample*/, const WorkspaceMapping & /*mapping*/) {}
};

} // namespace simhaptics
