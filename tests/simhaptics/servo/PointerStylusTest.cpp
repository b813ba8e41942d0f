// The pointer stylus on the servo side: it glides to each pointer sample over the time
// the samples came apart, hovers at the front, moves in at 100 mm/s while the button is
// held and out at 200 mm/s after, and holds still when there is no pointer.
#include "servo/PointerStylus.h"

#include "shared/DeviceModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace simhaptics {
namespace {

constexpr double kFront = kWorkspaceDepth / 2; // [mm]
constexpr double kBack = -kWorkspaceDepth / 2;

// A pointer over the window at x, y [view units].
PointerSample at(double x, double y, bool pressed = false) {
    PointerSample sample;
    sample.pointer.mapped = true;
    sample.pointer.x = x;
    sample.pointer.y = y;
    sample.pressed = pressed;
    return sample;
}

// The identity mapping unless a test says otherwise: 1 view unit is 1 mm.
class PointerStylusTest : public ::testing::Test {
protected:
    // Steps from the time after the last one up to `until` [ms]; the last position.
    Vec3 runUntil(double until) {
        Vec3 last;
        while (time < until) last = stylus.positionAt(++time, mapping);
        return last;
    }

    WorkspaceMapping mapping; // the servo's
    Exchange exchange;
    PointerStylus stylus{exchange};
    double time = 0; // [ms] of the last step
};

TEST_F(PointerStylusTest, HoversAtTheFrontOverTheCentreUntilThePointerIsSeen) {
    const Vec3 start = runUntil(50);
    EXPECT_EQ(start, (Vec3{0, 0, kFront}));
}

TEST_F(PointerStylusTest, GlidesToEachSampleOverTheTimeTheSamplesCameApart) {
    // Samples taken at these steps, as a frame clock of 10 ms and then a slower frame
    // would hand them over.
    const struct {
        double step; // [ms]
        double x;    // [mm]
    } samples[] = {{1, 10}, {11, 20}, {21, 0}, {41, 40}};
    const struct {
        double step; // [ms]
        double x;    // [mm] where the stylus is then
    } expected[] = {
        {1, 10},  {10, 10},                     // the first: there at once
        {11, 11}, {15, 15}, {20, 20},           // 10 mm in 10 ms
        {21, 18}, {25, 10}, {30, 0},  {40, 0},  // back 20 mm in 10 ms
        {41, 2},  {50, 20}, {60, 40}, {70, 40}, // 40 mm in the next 20 ms
    };
    std::size_t next = 0;
    double last = 0;
    for (const auto &e : expected) {
        while (time < e.step) {
            if (next < std::size(samples) && samples[next].step == time + 1)
                exchange.publishPointer(at(samples[next++].x, 0));
            const Vec3 now = runUntil(time + 1);
            if (time > 1) {
                EXPECT_LE(std::fabs(now.x - last), 2.0 + 1e-9) << "at " << time;
            }
            last = now.x;
        }
        EXPECT_NEAR(last, e.x, 1e-9) << "at " << e.step << " ms";
    }
}

TEST_F(PointerStylusTest, CatchesUpWithinATenthOfASecondAfterAPause) {
    exchange.publishPointer(at(0, 0));
    runUntil(1);
    runUntil(2000); // no sample for two seconds
    exchange.publishPointer(at(50, 0));
    EXPECT_LT(runUntil(2050).x, 50);
    EXPECT_EQ(runUntil(2100).x, 50);
}

TEST_F(PointerStylusTest, MovesInWhileTheButtonIsHeldAndBackOutAfter) {
    exchange.publishPointer(at(5, 5, true));
    const struct {
        double until; // [ms]
        bool pressed; // from then on
        double z;     // [mm] at `until`
    } timeline[] = {
        {300, true, kFront - 30},  // 100 mm/s in: palpix's sphere top (+30 mm) after 0.3 s
        {600, true, kFront - 60},  // the square (z 0) after 0.6 s
        {1500, false, kBack},      // and no further than the back; then released:
        {1650, false, kBack + 30}, // 200 mm/s out
        {2500, false, kFront},     // and no further than the front
    };
    for (const auto &t : timeline) {
        SCOPED_TRACE(::testing::Message() << "at " << t.until << " ms");
        const Vec3 now = runUntil(t.until);
        EXPECT_NEAR(now.z, t.z, 1e-6);
        EXPECT_NEAR(now.x, 5, 1e-9);
        exchange.publishPointer(at(5, 5, t.pressed));
    }
}

TEST_F(PointerStylusTest, HoldsStillWithoutAPointer) {
    exchange.publishPointer(at(20, 10, true));
    const Vec3 before = runUntil(100);
    exchange.publishPointer(PointerSample{}); // no window: hold still
    EXPECT_EQ(runUntil(400), before);
    exchange.publishPointer(at(-20, 0, true));
    const Vec3 after = runUntil(401);
    EXPECT_EQ(after.x, -20) << "found again: the pointer is reached at once";
    EXPECT_NEAR(after.z, before.z - 0.1, 1e-9) << "in again from where it held";
}

TEST_F(PointerStylusTest, StaysInsideTheWorkspaceBox) {
    // Over the window, yet beyond the box: a view wider than the touch workspace.
    exchange.publishPointer(at(95, -70, true));
    const Vec3 now = runUntil(2000);
    EXPECT_EQ(now, (Vec3{80, -60, kBack}));
}

TEST_F(PointerStylusTest, ReportsViewCoordinatesThroughTheServosMapping) {
    mapping = WorkspaceMapping().after(WorkspaceMapping::fitting(-1, 1, -1, 1, -1, 1)); // 60 mm
    exchange.publishPointer(at(0.5, -0.25));
    const Vec3 now = runUntil(1);
    EXPECT_NEAR(now.x, 0.5, 1e-9);
    EXPECT_NEAR(now.y, -0.25, 1e-9);
    EXPECT_NEAR(now.z, 1.0, 1e-9) << "the front of the workspace";
}

} // namespace
} // namespace simhaptics
