// The contact decision of one servo step: whether the stylus touches a shape, where
// the proxy (god-object) sits, and the spring force. A pure function of its inputs,
// so that every case can be tabled.
#pragma once

#include "shared/DepthSurface.h"
#include "shared/Vec3.h"

#include <HL/hl.h>

#include <cstdint>

namespace simhaptics {

// What the previous step left.
struct ContactState {
    bool touching = false;
    HLuint shape = 0;           // the touched shape, when touching
    std::uint64_t revision = 0; // of its surface, when touching
    Vec3 proxy;                 // [view units] on the surface when touching, else the stylus
};

enum class ContactChange { None, Touch, Untouch };

struct ContactOutcome {
    ContactState state;
    ContactChange change = ContactChange::None;
    HLuint changedShape = 0; // the shape touched or left, when change is not None
    double force = 0;        // [N] along +z, towards the viewer; never above the limit
};

struct ContactModel {
    double millimetresPerViewUnit = 1; // of the touch-workspace mapping
    double stiffness = 0;              // [N/mm]
    double maxForce = 0;               // [N]
};

// The contact after the stylus has moved to `stylus` [view units]:
// - not touching: a touch when the proxy was on the viewer's side (z at or above a
//   surface) and the stylus is now below it, inside that shape's footprint; of several,
//   the front-most; the proxy is then held on the surface straight above the stylus.
// - touching: stays while the stylus is inside the footprint and not above the surface
//   of an unchanged shape; an untouch when it rises above it or leaves the footprint, or
//   the shape's surface changed or vanished. The proxy then follows the stylus.
ContactOutcome decideContact(const SurfaceSet &surfaces, const ContactState &previous,
                             const Vec3 &stylus, const ContactModel &model);

} // namespace simhaptics
