// The reach of the path stylus: the path itself tells where the stylus will be.
#pragma once

#include "capture/StylusReach.h"
#include "shared/StylusPath.h"

#include <memory>
#include <utility>

namespace simhaptics {

class PathReach : public StylusReach {
public:
    // `followed`: the path the servo's PathStylus follows, never changed once made.
    explicit PathReach(std::shared_ptr<const StylusPath> followed) : path(std::move(followed)) {}

    void reach(const DeviceState &now, double ahead, ViewBox *box, double *travel) const override {
        *box = path->reach(now.time, now.time + ahead, travel);
    }

private:
    const std::shared_ptr<const StylusPath> path; // shared with the servo, read only
};

} // namespace simhaptics
