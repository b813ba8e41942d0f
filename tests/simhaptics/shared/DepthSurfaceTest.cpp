// The height map's queries: its footprint is the covered pixels, heights and slopes are
// interpolated between pixel centres (exact on a plane between the outermost ones), and
// they stay continuous out to the footprint's edge, where the last half pixel is level.
#include "shared/DepthSurface.h"
#include "ViewCubeSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace simhaptics {
namespace {

constexpr int kGrid = 40; // [px] a side, over -1..1 of view x and y

double centreOf(int pixel) { return pixelCentre(pixel, kGrid); }

// The plane z = 0.1 + 0.3 x - 0.2 y over the pixels whose centres lie in |x|, |y| < 0.5.
DepthSurface tiltedSquare() {
    return viewCubeSurface(1, kGrid, [](double x, double y) {
        return std::fabs(x) < 0.5 && std::fabs(y) < 0.5 ? 0.1 + 0.3 * x - 0.2 * y
                                                        : std::numeric_limits<double>::quiet_NaN();
    });
}

TEST(DepthSurfaceTest, IsExactOnAPlaneBetweenItsOutermostPixelCentres) {
    const DepthSurface surface = tiltedSquare();
    const double outermost = centreOf(kGrid * 3 / 4 - 1) - 1e-6; // 0.475, just inside
    // In steps finer than a pixel, across pixel edges and centres.
    for (double x = -outermost; x <= outermost; x += 0.0123) {
        for (const double y : {-outermost, -0.2, 0.0, 0.3, outermost}) {
            SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y);
            DepthSurface::Sample at;
            ASSERT_TRUE(surface.sampleAt(x, y, &at));
            EXPECT_NEAR(at.z, 0.1 + 0.3 * x - 0.2 * y, 1e-6);
            EXPECT_NEAR(at.dzdx, 0.3, 1e-5);
            EXPECT_NEAR(at.dzdy, -0.2, 1e-5);
            const Vec3 n = at.normal();
            EXPECT_NEAR(length(n), 1.0, 1e-12);
            EXPECT_NEAR(n.x / n.z, -0.3, 1e-5);
        }
    }
}

TEST(DepthSurfaceTest, TheFootprintIsTheCoveredPixelsAndOnlyBelowTheSurfaceIsInside) {
    const DepthSurface surface = tiltedSquare();
    const struct {
        const char *name;
        Vec3 point;
        bool covered;
        bool inside;
    } cases[] = {
        {"the middle, below", {0, 0, 0}, true, true},
        {"the middle, above", {0, 0, 0.2}, true, false},
        {"on the surface is not inside", {0, 0, 0.1}, true, false},
        {"just inside the edge pixel", {0.4999, 0, -1}, true, true},
        {"just past it", {0.5001, 0, -1}, false, false},
        {"far below: behind the surface is inside", {0, 0, -100}, true, true},
        {"off the grid", {1.5, 0, -1}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        double z = 0;
        EXPECT_EQ(surface.heightAt(c.point.x, c.point.y, &z), c.covered);
        EXPECT_EQ(surface.contains(c.point), c.inside);
    }
    EXPECT_NEAR(surface.cellSize(), 2.0 / kGrid, 1e-12);
}

TEST(DepthSurfaceTest, HeightsChangeByLessThanTheirSlopeAllowsBetweenNearbyPoints) {
    // A bowl, sampled finely across pixel edges and the footprint's ragged rim: no jump.
    const DepthSurface bowl = viewCubeSurface(1, kGrid, [](double x, double y) {
        return x * x + y * y < 0.36 ? x * x + y * y : std::numeric_limits<double>::quiet_NaN();
    });
    constexpr double kStep = 1e-4;    // [view units]
    constexpr double kSteepest = 1.5; // the bowl's slope is 2 r, r below 0.6; and its rim
    double before = 0;
    bool had = false;
    for (double x = -0.7; x < 0.7; x += kStep) {
        double z = 0;
        const bool has = bowl.heightAt(x, 0.013, &z);
        if (has && had) {
            EXPECT_LE(std::fabs(z - before), kSteepest * kStep) << "at " << x;
        }
        before = z;
        had = has;
    }
}

} // namespace
} // namespace simhaptics
