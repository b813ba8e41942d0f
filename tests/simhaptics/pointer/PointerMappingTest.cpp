// The pointer in view coordinates: through viewports, aspects and projections, the way
// the depth surfaces lay view x, y over the pixels; and where the stylus goes for it.
#include "pointer/PointerMapping.h"

#include <gtest/gtest.h>

namespace simhaptics {
namespace {

// GL's own matrices, column-major, built here from their definitions.
Matrix4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Takes l..r, b..t and the distances n..f in front of the eye to -1..1. Index 4 * column + row
// holds an element, so the offsets stand in the last four. With l, r = 0, 2 the scale is 1 and the
// offset -1: view x 1.0025 lands at 0.0025.
Matrix4 ortho(double l, double r, double b, double t, double n, double f) {
    return {2 / (r - l),
            0,
            0,
            0,
            0,
            2 / (t - b),
            0,
            0,
            0,
            0,
            -2 / (f - n),
            0,
            -(r + l) / (r - l),
            -(t + b) / (t - b),
            -(f + n) / (f - n),
            1};
}

// The -1 at index 11 makes w the distance in front of the eye, -z: zero at the eye, negative
// behind it. With l, r = -1, 1 and n = 1, a point at x 1.5075 and distance 3 lands at 1.5075 / 3 =
// 0.5025.
Matrix4 frustum(double l, double r, double b, double t, double n, double f) {
    return {2 * n / (r - l),
            0,
            0,
            0,
            0,
            2 * n / (t - b),
            0,
            0,
            (r + l) / (r - l),
            (t + b) / (t - b),
            -(f + n) / (f - n),
            -1,
            0,
            0,
            -2 * f * n / (f - n),
            0};
}

// Scales first, then moves: a point p goes to s * p + t, so undoing it subtracts t before dividing
// by s.
Matrix4 translateScale(double tx, double ty, double tz, double s) {
    return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, tx, ty, tz, 1};
}

Matrix4 scaled(double sx, double sy, double sz) {
    return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
}

// For these bounds the matrix is the identity but for z, whose sign turns: view z = 1 is the near
// plane.
const Matrix4 kViewBox = ortho(-1, 1, -1, 1, -1, 1); // palpix's view

// Window pixels count down from the top while the viewport and view y count up from the bottom,
// and half a pixel leads to the centre. For the viewport in a corner, pointer (199, 349) gives x =
// (199.5 - 100) / 100 - 1 = -0.005 and y = (500 - 349.5 - 50) / 100 - 1 = 0.005. The result is in
// the coordinates before the model-view: pixel 300 of 400 is 0.5025 across, and (0.5025 - 0.5) / 2
// = 0.00125.
TEST(PointerMappingTest, ThePointerPixelsCentreOnThePlaneZZero) {
    const struct {
        const char *name;
        int window[2]; // [px] width, height
        Viewport viewport;
        Matrix4 projection, modelView;
        int pointer[2];     // [px] from the window's top-left
        double expected[2]; // [view units]
    } cases[] = {
        {"square window: the middle",
         {400, 400},
         {0, 0, 400, 400},
         kViewBox,
         identity(),
         {200, 199},
         {0.0025, 0.0025}},
        {"square window: top-left pixel",
         {400, 400},
         {0, 0, 400, 400},
         kViewBox,
         identity(),
         {0, 0},
         {-0.9975, 0.9975}},
        {"square window: bottom-right pixel",
         {400, 400},
         {0, 0, 400, 400},
         kViewBox,
         identity(),
         {399, 399},
         {0.9975, -0.9975}},
        {"wide window, the box stretched",
         {800, 400},
         {0, 0, 800, 400},
         kViewBox,
         identity(),
         {600, 100},
         {0.50125, 0.4975}},
        {"wide window, the box widened to keep the aspect",
         {800, 400},
         {0, 0, 800, 400},
         ortho(-2, 2, -1, 1, -1, 1),
         identity(),
         {600, 100},
         {1.0025, 0.4975}},
        {"tall window, the box heightened",
         {300, 600},
         {0, 0, 300, 600},
         ortho(-1, 1, -2, 2, -1, 1),
         identity(),
         {150, 299},
         {1.0 / 300, 1.0 / 300}},
        {"a viewport in a corner of the window",
         {600, 500},
         {100, 50, 200, 200},
         kViewBox,
         identity(),
         {199, 349},
         {-0.005, 0.005}},
        {"an off-centre box",
         {400, 400},
         {0, 0, 400, 400},
         ortho(0, 2, 0, 2, -1, 1),
         identity(),
         {200, 199},
         {1.0025, 1.0025}},
        {"the model-view moves and scales what is drawn",
         {400, 400},
         {0, 0, 400, 400},
         kViewBox,
         translateScale(0.5, 0, 0, 2),
         {300, 199},
         {0.00125, 0.00125}},
        {"perspective, seen from z = 3",
         {400, 400},
         {0, 0, 400, 400},
         frustum(-1, 1, -1, 1, 1, 10),
         translateScale(0, 0, -3, 1),
         {300, 199},
         {1.5075, 0.0075}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PointerState pointer{c.pointer[0], c.pointer[1], c.window[0], c.window[1], false};
        const PointerInView found = pointerInView(pointer, c.viewport, c.projection, c.modelView);
        ASSERT_TRUE(found.mapped);
        // Half a pixel is 0.0025 in the 400-pixel cases, far above this tolerance, so taking a
        // pixel's corner for its centre fails here.
        EXPECT_NEAR(found.x, c.expected[0], 1e-9);
        EXPECT_NEAR(found.y, c.expected[1], 1e-9);
        EXPECT_EQ(found.outsideX, 0);
        EXPECT_EQ(found.outsideY, 0);
    }
}

// Each case fails for its own reason: no pixels to divide by, an x that the matrices lose and no
// inverse can give back, a plane the line of sight meets only at the eye, and a plane it meets
// behind the eye. In the last the line still has a crossing, but at eye z = 3, where w is -3, so
// solving for the point is not enough: its side of the eye counts too.
TEST(PointerMappingTest, NothingIsFoundWhereThePlaneIsNotSeen) {
    const struct {
        const char *name;
        Viewport viewport;
        Matrix4 projection, modelView;
    } cases[] = {
        {"no viewport", {0, 0, 0, 0}, kViewBox, identity()},
        {"x squashed to nothing", {0, 0, 400, 400}, kViewBox, scaled(0, 1, 1)},
        {"the plane seen edge on",
         {0, 0, 400, 400},
         frustum(-1, 1, -1, 1, 1, 10),
         // turned a quarter about x: the plane z = 0 becomes the eye's plane y = 0
         Matrix4{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {"the plane behind the eye",
         {0, 0, 400, 400},
         frustum(-1, 1, -1, 1, 1, 10),
         translateScale(0, 0, 3, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Off the middle row on purpose: its centre is at 0.4975 up the view, so in the edge-on
        // case the line of sight does not lie in the plane.
        const PointerState pointer{300, 100, 400, 400, false};
        EXPECT_FALSE(pointerInView(pointer, c.viewport, c.projection, c.modelView).mapped);
    }
}

// The sides follow the view's axes, not the window's: a pointer above the top edge (y = -1) gives
// outsideY = 1. The last pixels inside are 399 and 299, the size itself is already outside, and
// the distance beyond the edge does not change the value.
TEST(PointerMappingTest, SaysOnWhichSideThePointerLeftTheWindow) {
    const struct {
        int pointer[2];
        int outsideX, outsideY;
    } cases[] = {
        {{0, 0}, 0, 0},   {{399, 299}, 0, 0}, {{-1, 10}, -1, 0},    {{400, 10}, 1, 0},
        {{10, -1}, 0, 1}, {{10, 300}, 0, -1}, {{-50, 900}, -1, -1}, {{900, -3}, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer[0] << ", " << c.pointer[1]);
        const PointerState pointer{c.pointer[0], c.pointer[1], 400, 300, false};
        const PointerInView found =
            pointerInView(pointer, Viewport{0, 0, 400, 300}, kViewBox, identity());
        // Leaving the window does not unmap the pointer; only the outside values tell the two
        // apart.
        EXPECT_TRUE(found.mapped);
        EXPECT_EQ(found.outsideX, c.outsideX);
        EXPECT_EQ(found.outsideY, c.outsideY);
    }
}

// Each axis is decided by itself: an outside value of 0 follows the pointer, 1 or -1 goes to that
// end of the workspace, whatever x or y holds. At 60 mm a unit, 0.5 and -0.25 give 30 and -15 mm;
// right of the window x becomes 80 while y stays at -15.
TEST(PointerMappingTest, TheStylusGoesUnderThePointerOrToTheWorkspacesEdge) {
    // One scale serves both axes, so the view's edge at 1 lies at 60 mm: the workspace's edge in
    // y, but 20 mm short of its 80 in x.
    const WorkspaceMapping mapping =
        WorkspaceMapping().after(WorkspaceMapping::fitting(-1, 1, -1, 1, -1, 1)); // 60 mm a unit
    const struct {
        const char *name;
        int outsideX, outsideY;
        double expected[2]; // [mm]
    } cases[] = {
        {"over the window", 0, 0, {30, -15}},
        {"right of the window", 1, 0, {80, -15}},
        {"below the window", 0, -1, {30, -60}},
        {"beyond the top-left corner", -1, 1, {-80, 60}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointerInView pointer;
        pointer.mapped = true;
        pointer.x = 0.5;
        pointer.y = -0.25;
        pointer.outsideX = c.outsideX;
        pointer.outsideY = c.outsideY;
        const Vec3 at = pointerInWorkspace(pointer, mapping);
        EXPECT_NEAR(at.x, c.expected[0], 1e-9);
        EXPECT_NEAR(at.y, c.expected[1], 1e-9);
        EXPECT_EQ(at.z, 0);
    }
}

} // namespace
} // namespace simhaptics
