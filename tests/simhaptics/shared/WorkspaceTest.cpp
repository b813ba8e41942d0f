// The touch-workspace mapping: a view box fitted uniformly and centred into the
// 160 x 120 x 120 mm workspace, and the stylus kept inside it.
#include "shared/Workspace.h"

#include <gtest/gtest.h>

namespace simhaptics {
namespace {

void expectNear(const Vec3 &actual, const Vec3 &expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

TEST(WorkspaceTest, FitsTheViewBoxUniformlyAndCentredAndMapsBack) {
    const struct {
        const char *name;
        double left, right, bottom, top, zNear, zFar;
        Vec3 corner;   // the view box's (right, top, -zNear) corner...
        Vec3 expected; // ...in the workspace [mm]
    } cases[] = {
        {"the cube -1..1: height and depth limit", -1, 1, -1, 1, -1, 1, {1, 1, 1}, {60, 60, 60}},
        {"wide: width limits", -4, 4, -1, 1, -1, 1, {4, 1, 1}, {80, 20, 20}},
        {"off-centre and deep", 0, 2, 10, 12, 0, 10, {2, 12, 0}, {12, 12, 60}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceMapping fitted = WorkspaceMapping().after(
            WorkspaceMapping::fitting(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar));
        expectNear(fitted.toWorkspace(c.corner), c.expected);
        const Vec3 centre{(c.left + c.right) / 2, (c.bottom + c.top) / 2, -(c.zNear + c.zFar) / 2};
        expectNear(fitted.toWorkspace(centre), {0, 0, 0});
        expectNear(fitted.toView(fitted.toWorkspace(c.corner)), c.corner);
    }
}

TEST(WorkspaceTest, TheStylusStaysInsideTheBox) {
    expectNear(clampToWorkspace({200, -70, 10}), {80, -60, 10});
    expectNear(clampToWorkspace({-5, 5, -500}), {-5, 5, -60});
}

TEST(WorkspaceTest, AViewPointInsideTheBoxIsKeptExactlyAndOneOutsideStopsAtItsWall) {
    const WorkspaceMapping palpix =
        WorkspaceMapping().after(WorkspaceMapping::fitting(-1, 1, -1, 1, -1, 1)); // 60 mm a unit
    // Through the workspace and back, 0.1 would not come back bit for bit.
    const Vec3 inside{0.1, -0.7, 0.3};
    EXPECT_EQ(keepInWorkspace(inside, palpix), inside);
    expectNear(keepInWorkspace({2, 0.1, -3}, palpix), {4.0 / 3, 0.1, -1});
}

} // namespace
} // namespace simhaptics
