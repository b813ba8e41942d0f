// The contact decision, case by case, over height maps made by hand: when the stylus
// touches, stays, leaves, where the proxy is held, and the spring force.
#include "servo/Contact.h"
#include "ViewCubeSurface.h"
#include "shared/DeviceModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace simhaptics {
namespace {

constexpr HLuint kLow = 1;  // a plateau at z = 0 over x, y in -0.5..0.5
constexpr HLuint kHigh = 2; // a plateau at z = 0.25 over x in 0..0.5, y in -0.5..0.5
constexpr double kLowZ = 0.0;
constexpr double kHighZ = 0.25;
// Pixels are 0.1 wide, so their centres sit at odd multiples of 0.05. The plateau edges at 0 and
// ±0.5 fall between two centres, which leaves no pixel in doubt about which side it is on.
constexpr int kGrid = 20;       // [px] pixels per side, over -1..1
constexpr double kScale = 60.0; // [mm per view unit]
const ContactModel kModel{kScale, kContactStiffness, kMaxForce};
// Both surface builders stamp this revision and touching() assumes it by default, so a held
// contact counts as current unless a case changes one side.
constexpr std::uint64_t kRevision = 7;

// A plateau at `z` over x in xFrom..xTo, y in -0.5..0.5, on a 20 x 20 grid over -1..1.
DepthSurface plateau(HLuint shape, double xFrom, double xTo, double z) {
    DepthSurface surface = viewCubeSurface(shape, kGrid, [&](double x, double y) {
        // NaN marks a pixel with no surface, which makes the footprint end there; a height of 0
        // would be a real surface, since kLowZ is 0.
        return x > xFrom && x < xTo && std::fabs(y) < 0.5
                   ? z
                   : std::numeric_limits<double>::quiet_NaN();
    });
    surface.setRevision(kRevision);
    return surface;
}

// One shape with a step in its surface, over x, y in -0.5..0.5: z = 0 up to x = -0.25,
// a ramp of slope 0.5 up to 0.25 at x = 0.25, level after it. Its pixel centres lie on
// one plane from x = -0.25 to 0.25, so that the surface is that plane for |x| < 0.15.
constexpr HLuint kStepped = 3;
// Over the 0.5 from x = -0.25 to 0.25 this slope rises exactly kHighZ - kLowZ, so the ramp meets
// both level parts without a jump.
constexpr double kRampSlope = 0.5;
DepthSurface stepped() {
    DepthSurface surface = viewCubeSurface(kStepped, kGrid, [](double x, double y) {
        // The clamp makes the level parts: x = -0.35 gives -0.05, raised to 0; x = 0.05 gives 0.15
        // on the ramp; x = 0.35 gives 0.3, cut to 0.25.
        return std::fabs(y) < 0.5 && std::fabs(x) < 0.5
                   ? std::clamp(kRampSlope * (x + 0.25), kLowZ, kHighZ)
                   : std::numeric_limits<double>::quiet_NaN();
    });
    surface.setRevision(kRevision);
    return surface;
}

// The point of the ramp nearest a stylus pushed into it at (0.1, 0, 0.1), and the ramp's
// outward normal.
const Vec3 kIntoRamp{0.1, 0, 0.1};
const Vec3 kRampFoot = [] {
    const Vec3 base{-0.25, 0, 0}, along{1, 0, kRampSlope};
    return base + (dot(kIntoRamp - base, along) / dot(along, along)) * along;
}();
// Perpendicular to the ramp direction (1, 0, 0.5), as -0.5 + 0.5 = 0, and with positive z, so it
// points out of the surface; dividing by the length makes it a unit vector that can be multiplied
// by a force.
const Vec3 kRampNormal = (1.0 / std::hypot(kRampSlope, 1.0)) * Vec3{-kRampSlope, 0, 1};

const SurfaceSet kLowOnly = {plateau(kLow, -0.5, 0.5, kLowZ)};
// The front plateau comes second, so a decision that simply took the first surface crossed would
// fail the case through both.
const SurfaceSet kBoth = {plateau(kLow, -0.5, 0.5, kLowZ), plateau(kHigh, 0.0, 0.5, kHighZ)};
const SurfaceSet kStep = {stepped()};

// For a free stylus the proxy is the stylus position of the step before, so proxy and new stylus
// are the two ends of the move that is tested for a crossing.
ContactState freeAt(const Vec3 &proxy) {
    ContactState state;
    state.proxy = proxy;
    return state;
}

ContactState touching(HLuint shape, const Vec3 &proxy, std::uint64_t revision = kRevision) {
    ContactState state;
    state.touching = true;
    state.shape = shape;
    state.revision = revision;
    state.proxy = proxy;
    return state;
}

// Changes a copy, so kLowOnly keeps kRevision for the other cases. The height map stays the same;
// only the revision differs from the one touching() remembers.
SurfaceSet changedLow() {
    SurfaceSet set = kLowOnly;
    set[0].setRevision(kRevision + 1);
    return set;
}

// One step of the decision: the inputs, then what must come out. Where the stylus ends up free,
// `proxy` repeats `stylus` and `force` is zero. 0 can stand for no contact because the shapes here
// are numbered from 1.
struct Case {
    const char *name;
    SurfaceSet surfaces;
    ContactState previous;
    Vec3 stylus;
    ContactChange change;
    HLuint touchedAfter; // 0: not touching afterwards
    Vec3 proxy;
    Vec3 force; // [N]
};

TEST(ContactTest, DecidesTouchStayAndLeaveAndHoldsTheProxyOnTheSurface) {
    const double pressed = kContactStiffness * 0.01 * kScale; // 0.01 view units deep [N]
    // The expected proxy is the surface point nearest the stylus, not where the path crossed. The
    // slanted move crosses z = 0 at x of about 0.071, yet its proxy is at x = 0.1. The force runs
    // from stylus to proxy: on the rim that is (-0.2, 0, 0.15), 0.25 long or 15 mm, scaled to
    // kMaxForce. Both rim cases end at the same stylus position and differ only in the previous
    // state.
    const Case cases[] = {
        {"above the surface: free",
         kLowOnly,
         freeAt({0, 0, 0.2}),
         {0, 0, 0.1},
         ContactChange::None,
         0,
         {0, 0, 0.1},
         {0, 0, 0}},
        {"crossing from above inside the footprint: touch",
         kLowOnly,
         freeAt({0, 0, 0.01}),
         {0.1, 0.2, -0.01},
         ContactChange::Touch,
         kLow,
         {0.1, 0.2, kLowZ},
         {0, 0, pressed}},
        {"from exactly on the surface down: touch",
         kLowOnly,
         freeAt({0, 0, 0}),
         {0, 0, -0.01},
         ContactChange::Touch,
         kLow,
         {0, 0, kLowZ},
         {0, 0, pressed}},
        {"slanted through the surface: touch, the proxy straight above the stylus",
         kLowOnly,
         freeAt({0, 0, 0.05}),
         {0.1, 0.1, -0.02},
         ContactChange::Touch,
         kLow,
         {0.1, 0.1, kLowZ},
         {0, 0, 2 * pressed}},
        {"sideways into the step's ramp: touch, held on it, pushed along its normal", kStep,
         freeAt({-0.3, 0, 0.1}), kIntoRamp, ContactChange::Touch, kStepped, kRampFoot,
         kMaxForce * kRampNormal},
        {"through the step and out beyond it in one move: touch, held on the rim",
         kStep,
         freeAt({-0.3, 0, 0.1}),
         {0.7, 0, 0.1},
         ContactChange::Touch,
         kStepped,
         {0.5, 0, kHighZ},
         kMaxForce * (1.0 / std::hypot(0.2, 0.15)) * Vec3{-0.2, 0, 0.15}},
        {"held on the rim, the stylus beside and below it: comes free",
         kStep,
         touching(kStepped, {0.5, 0, kHighZ}),
         {0.7, 0, 0.1},
         ContactChange::Untouch,
         0,
         {0.7, 0, 0.1},
         {0, 0, 0}},
        {"crossing outside the footprint: nothing",
         kLowOnly,
         freeAt({0.7, 0, 0.1}),
         {0.7, 0, -0.1},
         ContactChange::None,
         0,
         {0.7, 0, -0.1},
         {0, 0, 0}},
        {"coming in from the side below the surface: nothing",
         kLowOnly,
         freeAt({0.6, 0, -0.1}),
         {0.4, 0, -0.1},
         ContactChange::None,
         0,
         {0.4, 0, -0.1},
         {0, 0, 0}},
        {"touching and still below: stays, proxy follows",
         kLowOnly,
         touching(kLow, {0, 0, 0}),
         {0.3, -0.2, -0.01},
         ContactChange::None,
         kLow,
         {0.3, -0.2, kLowZ},
         {0, 0, pressed}},
        {"touching exactly on the surface: stays",
         kLowOnly,
         touching(kLow, {0, 0, 0}),
         {0, 0, 0},
         ContactChange::None,
         kLow,
         {0, 0, kLowZ},
         {0, 0, 0}},
        {"deep below: the force is clamped",
         kLowOnly,
         touching(kLow, {0, 0, 0}),
         {0, 0, -0.9},
         ContactChange::None,
         kLow,
         {0, 0, kLowZ},
         {0, 0, kMaxForce}},
        {"rising above: untouch",
         kLowOnly,
         touching(kLow, {0, 0, 0}),
         {0, 0, 0.01},
         ContactChange::Untouch,
         0,
         {0, 0, 0.01},
         {0, 0, 0}},
        {"leaving the footprint below it: untouch",
         kLowOnly,
         touching(kLow, {0.45, 0, 0}),
         {0.55, 0, -0.1},
         ContactChange::Untouch,
         0,
         {0.55, 0, -0.1},
         {0, 0, 0}},
        {"the shape changed under it: untouch",
         changedLow(),
         touching(kLow, {0, 0, 0}),
         {0, 0, -0.1},
         ContactChange::Untouch,
         0,
         {0, 0, -0.1},
         {0, 0, 0}},
        {"the shape vanished: untouch",
         SurfaceSet{},
         touching(kLow, {0, 0, 0}),
         {0, 0, -0.1},
         ContactChange::Untouch,
         0,
         {0, 0, -0.1},
         {0, 0, 0}},
        {"through two surfaces at once: the front one",
         kBoth,
         freeAt({0.25, 0, 0.5}),
         {0.25, 0, -0.1},
         ContactChange::Touch,
         kHigh,
         {0.25, 0, kHighZ},
         {0, 0, kMaxForce}},
        {"through the back one only: the back one",
         kBoth,
         freeAt({0.25, 0, 0.1}),
         {0.25, 0, -0.01},
         ContactChange::Touch,
         kLow,
         {0.25, 0, kLowZ},
         {0, 0, pressed}},
        {"off the front one onto the back one, below both: untouch",
         kBoth,
         touching(kHigh, {0.05, 0, kHighZ}),
         {-0.05, 0, -0.01},
         ContactChange::Untouch,
         0,
         {-0.05, 0, -0.01},
         {0, 0, 0}},
    };
    // Each case passes in its own previous state and nothing carries over from one to the next, so
    // cases can be added or reordered freely.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ContactOutcome outcome = decideContact(c.surfaces, c.previous, c.stylus, kModel);
        EXPECT_EQ(outcome.change, c.change);
        EXPECT_EQ(outcome.state.touching, c.touchedAfter != 0);
        // Shape and revision are compared only while in contact; what a free state holds in them
        // is left open. The fixed kRevision suffices because no case ends touching the surface
        // from changedLow().
        if (c.touchedAfter != 0) {
            EXPECT_EQ(outcome.state.shape, c.touchedAfter);
            EXPECT_EQ(outcome.state.revision, kRevision);
        }
        if (c.change == ContactChange::Touch) {
            EXPECT_EQ(outcome.changedShape, c.touchedAfter);
        }
        // After an untouch the shape that was left has to be taken from the previous state, as
        // touchedAfter is 0 in these cases. For ContactChange::None, changedShape is not checked.
        if (c.change == ContactChange::Untouch) {
            EXPECT_EQ(outcome.changedShape, c.previous.shape);
        }
        EXPECT_NEAR(outcome.state.proxy.x, c.proxy.x, 1e-6); // heights are floats
        EXPECT_NEAR(outcome.state.proxy.y, c.proxy.y, 1e-6);
        EXPECT_NEAR(outcome.state.proxy.z, c.proxy.z, 1e-6);
        EXPECT_NEAR(outcome.force.x, c.force.x, 1e-6);
        EXPECT_NEAR(outcome.force.y, c.force.y, 1e-6);
        EXPECT_NEAR(outcome.force.z, c.force.z, 1e-6);
        // Checks the limit on the whole vector, since a slanted force could keep each component
        // below kMaxForce and still exceed it. The small margin allows for rounding when a clamped
        // force is scaled to length.
        EXPECT_LE(length(outcome.force), kMaxForce + 1e-12);
    }
}

} // namespace
} // namespace simhaptics
