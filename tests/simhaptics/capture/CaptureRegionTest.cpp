// What a capture must cover: where the stylus source says the stylus can be until the next
// capture, grown by how far a step's decision can read from the stylus (its distance from
// the proxy and the way it can go), inside the workspace; the whole viewport where the
// source or the frames' pace cannot tell.
#include "capture/CaptureRegion.h"
#include "capture/PathReach.h"
#include "pointer/PointerReach.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace simhaptics {
namespace {

constexpr int kFrameSteps = 10;

std::shared_ptr<const StylusPath> pathOf(const std::string &text) {
    StylusPath path;
    std::string error;
    EXPECT_TRUE(StylusPath::parse(text, "test.path", &path, &error)) << error;
    return std::make_shared<const StylusPath>(std::move(path));
}

DeviceState at(double time, const Vec3 &stylus, const Vec3 &proxy) {
    DeviceState state;
    state.time = time;
    state.stylus = stylus;
    state.proxy = proxy;
    return state;
}

void expectBox(const ViewBox &box, double xMin, double xMax, double yMin, double yMax) {
    EXPECT_NEAR(box.xMin, xMin, 1e-12);
    EXPECT_NEAR(box.xMax, xMax, 1e-12);
    EXPECT_NEAR(box.yMin, yMin, 1e-12);
    EXPECT_NEAR(box.yMax, yMax, 1e-12);
}

const WorkspaceMapping kViewCube = WorkspaceMapping::fitting(-1, 1, -1, 1, -1, 1); // 60 mm a unit

TEST(CaptureRegionTest, ThePathsNextFrameGrownByTheProxysDistanceAndTheWay) {
    // Right at 0.01 view units a step.
    const auto path = pathOf("0 0 0 0\n100 1 0 0\n");
    CaptureRegion region(std::make_unique<PathReach>(path), kFrameSteps);
    const struct {
        const char *name;
        DeviceState now;
        double xMin, xMax, yMin, yMax;
    } cases[] = {
        // Steps 21..30: x 0.2 to 0.3, a way of 0.1.
        {"free: proxy at the stylus", at(20, {0.2, 0, 0}, {0.2, 0, 0}), 0.1, 0.4, -0.1, 0.1},
        {"touching, the proxy 0.05 off", at(20, {0.2, 0, 0}, {0.2, 0, 0.05}), 0.05, 0.45, -0.15,
         0.15},
        // Held at x 1 from step 100 on: no way left.
        {"at the path's end", at(150, {1, 0, 0}, {1, 0, 0}), 1, 1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ViewBox box;
        ASSERT_TRUE(region.cover(c.now, kViewCube, &box));
        expectBox(box, c.xMin, c.xMax, c.yMin, c.yMax);
    }
}

TEST(CaptureRegionTest, AWayPastTheWorkspaceIsTakenWhereTheWorkspaceStopsIt) {
    // Far right of the workspace's edge (80 mm: x 4/3) in the next frame's steps.
    const auto path = pathOf("0 1.3 0 0\n10 5 0 0\n");
    CaptureRegion region(std::make_unique<PathReach>(path), kFrameSteps);
    ViewBox box;
    ASSERT_TRUE(region.cover(at(0, {1.3, 0, 0}, {1.3, 0, 0}), kViewCube, &box));
    EXPECT_NEAR(box.xMin, 1.3 - 3.7, 1e-9) << "grown by the path's own way";
    EXPECT_NEAR(box.xMax, 4.0 / 3.0 + 3.7, 1e-9) << "from where the workspace stops it";
}

TEST(CaptureRegionTest, WhereNothingTellsTheWholeViewportIsRead) {
    const DeviceState now = at(0, {0, 0, 1}, {0, 0, 1});
    ViewBox box;
    CaptureRegion realTime(std::make_unique<PathReach>(pathOf("0 0 0 1\n")), 0);
    EXPECT_FALSE(realTime.cover(now, kViewCube, &box)) << "no frame's length known";
    realTime.frameEnded();
    realTime.frameEnded();
    EXPECT_TRUE(realTime.cover(now, kViewCube, &box)) << "once a frame's length is known";

    CaptureRegion pointerOnFrames(std::make_unique<PointerReach>(true), kFrameSteps);
    EXPECT_FALSE(pointerOnFrames.cover(now, kViewCube, &box))
        << "under the frame clock the pointer's next sample is glided to before the next capture";
}

TEST(CaptureRegionTest, ThePointerGlidesToItsSampleAndOnAsFarAgainAndLiftsAtMost) {
    PointerReach reach(false);
    PointerSample sample;
    sample.pointer.mapped = true;
    const DeviceState now = at(0, {0, 0, 1}, {0, 0, 1});
    ViewBox box;
    double travel = -1;
    ASSERT_TRUE(reach.reach(now, 50, &box, &travel));
    expectBox(box, 0, 0, 0, 0);
    EXPECT_EQ(travel, 0) << "no sample: it holds still";

    sample.pointer.x = 0.1;
    reach.sampled(sample, kViewCube);
    sample.pointer.x = 0.3;
    reach.sampled(sample, kViewCube);
    box = ViewBox{};
    ASSERT_TRUE(reach.reach(now, 50, &box, &travel));
    expectBox(box, 0, 0.5, 0, 0); // to 0.3, and on by 0.2
    // 0.5 across, and 200 mm/s for 50 ms in z: 10 mm, a sixth of a view unit.
    EXPECT_NEAR(travel, 0.5 + 10.0 / 60.0, 1e-9);

    sample.pointer.mapped = false;
    reach.sampled(sample, kViewCube);
    box = ViewBox{};
    ASSERT_TRUE(reach.reach(now, 50, &box, &travel));
    expectBox(box, 0, 0, 0, 0);
}

} // namespace
} // namespace simhaptics
