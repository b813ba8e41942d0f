// The capture's plan: the region of the viewport a box to cover takes, with its margin,
// inside the viewport and the whole viewport past half of it; and what of the shape's last
// surface and of the recycled height map a capture may trust.
#include "capture/CapturePlan.h"
#include "ViewMatrices.h"

#include <gtest/gtest.h>

#include <vector>

namespace simhaptics {
namespace {

using Region = DepthSurface::Region;

// One view unit is 200 pixels, so x falls in column (x + 1) * 200: 0.1 in column 220, -0.7 in
// column 60.
constexpr int kSide = 400; // [px] of the square viewport, over -1..1 of view x and y
constexpr int kMargin = kCaptureMargin;

GlView viewCube(int x = 0, int y = 0, int width = kSide, int height = kSide) {
    GlView view;
    view.viewport = {x, y, width, height};
    view.viewProjection = orthoMatrix(-1, 1, -1, 1, -1, 1);
    return view;
}

// Spans the box from two opposite corners. Equal corners give a single point, which still counts
// as something to cover, unlike a ViewBox that has included nothing.
ViewBox boxOf(double xMin, double xMax, double yMin, double yMax) {
    ViewBox box;
    box.include({xMin, yMin, 0});
    box.include({xMax, yMax, 0});
    return box;
}

// A surface without shape or pixels, passed where a plan has no recycled height map to draw on.
const DepthSurface kNone(0, 0, 0, DepthSurface::ViewToGrid{}, {});

void expectRegion(const Region &got, const Region &expected) {
    EXPECT_EQ(got.column, expected.column);
    EXPECT_EQ(got.row, expected.row);
    EXPECT_EQ(got.columns, expected.columns);
    EXPECT_EQ(got.rows, expected.rows);
}

TEST(CapturePlanTest, TheBoxToCoverTakesItsPixelsAndAMarginInsideTheViewport) {
    const Region whole{0, 0, kSide, kSide};
    const ViewBox centre = boxOf(0, 0, 0, 0); // pixel 200's lower left corner
    // The last two cases lie on either side of half of the 160000 pixels. Without margins the
    // first takes 281 * 241 = 67721 and the second 281 * 361 = 101441. The first stays below 80000
    // only while the margin is small: 12 pixels a side would make it 305 * 265 = 80825.
    const struct {
        const char *name;
        bool given;
        ViewBox cover;
        Region region;
    } cases[] = {
        {"none given: the whole viewport", false, {}, whole},
        {"an empty box: the whole viewport", true, ViewBox{}, whole},
        {"a point", true, centre, {200 - kMargin, 200 - kMargin, 1 + 2 * kMargin, 1 + 2 * kMargin}},
        // x 0.1..0.2 is columns 220..240, y -0.3..-0.25 rows 140..150.
        {"a box",
         true,
         boxOf(0.1, 0.2, -0.3, -0.25),
         {220 - kMargin, 140 - kMargin, 21 + 2 * kMargin, 11 + 2 * kMargin}},
        {"over the right edge: cut at it",
         true,
         boxOf(0.95, 1.5, 0, 0),
         {390 - kMargin, 200 - kMargin, kSide - 390 + kMargin, 1 + 2 * kMargin}},
        {"below the viewport: nothing",
         true,
         boxOf(0, 0, -3, -2),
         {200 - kMargin, 0, 1 + 2 * kMargin, 0}},
        {"far off, no overflow: nothing",
         true,
         boxOf(1e300, 1e300, 0, 0),
         {kSide, 200 - kMargin, 0, 1 + 2 * kMargin}},
        {"just under half the viewport's pixels",
         true,
         boxOf(-0.7, 0.7, -0.6, 0.6),
         {60 - kMargin, 80 - kMargin, 281 + 2 * kMargin, 241 + 2 * kMargin}},
        {"past half of them: the whole viewport", true, boxOf(-0.7, 0.7, -0.9, 0.9), whole},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CapturePlan plan;
        // A box outside the viewport still gives a plan, whose region has no rows or no columns;
        // planCapture does not fail for it.
        ASSERT_TRUE(
            planCapture(viewCube(), 1, nullptr, kNone, c.given ? &c.cover : nullptr, &plan));
        expectRegion(plan.region, c.region);
        // The plan's size is that of the whole viewport, however small the region is.
        EXPECT_EQ(plan.width, kSide);
        EXPECT_EQ(plan.height, kSide);
    }
}

TEST(CapturePlanTest, TheReadStartsAtTheRegionInTheWindowWhereverTheViewportIs) {
    const ViewBox point = boxOf(0, 0, 0, 0);
    CapturePlan plan;
    ASSERT_TRUE(planCapture(viewCube(30, 50), 1, nullptr, kNone, &point, &plan));
    // The read is placed in window pixels, so the viewport's corner is added to the region's
    // column: 30 + 200, less the margin.
    EXPECT_EQ(plan.x, 30 + 200 - kMargin);
    EXPECT_EQ(plan.y, 50 + 200 - kMargin);
    // The grid is the viewport's own: pixel 200 of it, whatever its place in the window.
    EXPECT_DOUBLE_EQ(plan.grid.xx * 0 + plan.grid.x0, 200);
}

TEST(CapturePlanTest, NothingIsPlannedWhereNothingCanBeRead) {
    GlView singular = viewCube();
    // The viewport stays a valid one, so the matrix alone can be what stops the plan.
    singular.viewProjection[10] = 0; // flattens z: no inverse
    const struct {
        const char *name;
        GlView view;
    } cases[] = {
        {"no columns", viewCube(0, 0, 0, kSide)},
        {"no rows", viewCube(0, 0, kSide, 0)},
        {"a negative size", viewCube(0, 0, -5, kSide)},
        {"a singular view projection", singular},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CapturePlan plan;
        EXPECT_FALSE(planCapture(c.view, 1, nullptr, kNone, nullptr, &plan));
    }
}

// A surface of shape 1 over the view cube's grid, of `region`, with `revision`.
DepthSurface surfaceOf(const Region &region, std::uint64_t revision, HLuint shape = 1,
                       int side = kSide) {
    // The mapping is borrowed from a plan for the whole viewport, so it equals the one a later
    // plan of the same size works out. Another side gives another grid, as the case with 300
    // needs.
    CapturePlan grid;
    EXPECT_TRUE(planCapture(viewCube(0, 0, side, side), shape, nullptr, kNone, nullptr, &grid));
    DepthSurface surface(shape, side, side, grid.grid, region,
                         std::vector<float>(region.pixels(), DepthSurface::kUncovered), {});
    // The revision tells whether a recycled map holds the same state of the surface as the
    // previous one or an older one.
    surface.setRevision(revision);
    return surface;
}

TEST(CapturePlanTest, WhatOfTheLastSurfaceAndTheRecycledMapATakesCaptureTrusts) {
    const ViewBox point = boxOf(0, 0, 0, 0);
    // The region that the point's box leads to; each case expects it again, whatever surfaces are
    // passed in.
    const Region read{200 - kMargin, 200 - kMargin, 1 + 2 * kMargin, 1 + 2 * kMargin};
    const Region moved{read.column + 3, read.row, read.columns, read.rows};
    const struct {
        const char *name;
        DepthSurface previous;
        DepthSurface recycled;
        // The first two depend on the previous surface alone: comparable needs the same region on
        // the same grid, overlapping the same grid with another region, and another viewport rules
        // out both. inPlace asks more: the surface must be comparable, and the recycled map must
        // agree with it in shape, region and revision, so 6 against 7 is enough to refuse it.
        bool comparable, overlapping, inPlace;
    } cases[] = {
        {"the same region, the map holds it", surfaceOf(read, 7), surfaceOf(read, 7), true, false,
         true},
        {"the same region, the map an older one", surfaceOf(read, 7), surfaceOf(read, 6), true,
         false, false},
        {"the same region, the map another shape's", surfaceOf(read, 7), surfaceOf(read, 7, 2),
         true, false, false},
        {"the same region, the map of another region", surfaceOf(read, 7), surfaceOf(moved, 7),
         true, false, false},
        {"another region on the same grid", surfaceOf(moved, 7), surfaceOf(moved, 7), false, true,
         false},
        {"another viewport", surfaceOf(read, 7, 1, 300), surfaceOf(read, 7, 1, 300), false, false,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CapturePlan plan;
        ASSERT_TRUE(planCapture(viewCube(), 1, &c.previous, c.recycled, &point, &plan));
        expectRegion(plan.region, read);
        EXPECT_EQ(plan.comparable, c.comparable);
        EXPECT_EQ(plan.overlapping, c.overlapping);
        EXPECT_EQ(plan.inPlace, c.inPlace);
    }
}

} // namespace
} // namespace simhaptics
