// The contact decision of one servo step: a constrained proxy (god-object) on the
// shapes' front surfaces, and the spring that pulls the stylus towards it. A pure
// function of the previous proxy, the stylus and the surfaces, so that every case can
// be tabled; it allocates nothing.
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
    Vec3 force;              // [N] on the stylus, towards the proxy; never longer than the limit
    // The decision asked about pixels outside a surface's captured region: it is not to be
    // acted on (see holdContact).
    bool unseen = false;
};

struct ContactModel {
    double millimetresPerViewUnit = 1; // of the touch-workspace mapping
    double stiffness = 0;              // [N/mm]
    double maxForce = 0;               // [N]
};

// The contact after the stylus has moved to `stylus` [view units]. A shape is felt
// through its front surface only (what the depth buffer shows); behind it, and beside
// its footprint below its rim, it is all inside, and not felt.
// - not touching: a touch when the stylus's move from the previous proxy (where the
//   stylus was) passes into a shape through its front surface, from any direction; of
//   several, the one it meets first.
// - touching: the proxy is the point of the touched surface nearest the stylus that it
//   reaches from where it was by sliding over the surface. It comes free (an untouch)
//   when the stylus is outside the shape and the straight way from the proxy to it does
//   not pass into the shape; also when the shape's surface changed or vanished. A free
//   proxy is the stylus.
// The force is the spring from the stylus to the proxy, in three dimensions, clamped
// to the model's limit: a conservative field, so the device returns no more work than
// the hand put in.
ContactOutcome decideContact(const SurfaceSet &surfaces, const ContactState &previous,
                             const Vec3 &stylus, const ContactModel &model);

// Where a decision would read pixels nobody captured: the contact and the proxy stay as
// they were, neither a touch nor an untouch, and a touched proxy pulls the stylus as
// before, until a capture covers the stylus again.
ContactOutcome holdContact(const ContactState &previous, const Vec3 &stylus,
                           const ContactModel &model);

} // namespace simhaptics
