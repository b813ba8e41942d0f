// What a capture must cover: where the stylus source says the stylus can be until the next
// capture (the path exactly, the pointer as far as it likely goes), grown by how far a
// step's decision can read from the stylus (its distance from the proxy and the way it can
// go), inside the workspace.
#include "capture/CaptureRegion.h"
#include "capture/PathReach.h"
#include "pointer/PointerReach.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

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
        expectBox(region.cover(c.now, kViewCube), c.xMin, c.xMax, c.yMin, c.yMax);
    }
}

TEST(CaptureRegionTest, AWayPastTheWorkspaceIsTakenWhereTheWorkspaceStopsIt) {
    // Far right of the workspace's edge (80 mm: x 4/3) in the next frame's steps.
    const auto path = pathOf("0 1.3 0 0\n10 5 0 0\n");
    CaptureRegion region(std::make_unique<PathReach>(path), kFrameSteps);
    const ViewBox box = region.cover(at(0, {1.3, 0, 0}, {1.3, 0, 0}), kViewCube);
    EXPECT_NEAR(box.xMin, 1.3 - 3.7, 1e-9) << "grown by the path's own way";
    EXPECT_NEAR(box.xMax, 4.0 / 3.0 + 3.7, 1e-9) << "from where the workspace stops it";
}

TEST(CaptureRegionTest, UntilAFrameIsTimedTheRealTimeClockAwaitsASlowFrame) {
    // Right at 0.001 view units a ms.
    const auto path = pathOf("0 0 0 0\n1000 1 0 0\n");
    CaptureRegion realTime(std::make_unique<PathReach>(path), 0);
    const DeviceState now = at(0, {0, 0, 0}, {0, 0, 0});
    // 1.5 times 50 ms and 10 ms more: x 0 to 0.085, and around it by that way.
    expectBox(realTime.cover(now, kViewCube), -0.085, 0.17, -0.085, 0.085);
    realTime.frameEnded();
    realTime.frameEnded(); // a frame of next to nothing: 10 ms ahead
    const ViewBox timed = realTime.cover(now, kViewCube);
    EXPECT_NEAR(timed.xMin, -0.01, 1e-4);
    EXPECT_NEAR(timed.xMax, 0.02, 1e-4);
}

// What a frame's capture covers of the pointer stylus, 50 ms ahead, after samples at view x
// and their button, taken at a steady pace: the box of its way, and how far across the
// proxy likely goes.
TEST(CaptureRegionTest, ThePointerGoesOnAtItsPaceAndInOrOutAsItsButtonSays) {
    struct Sample {
        bool mapped;
        double x;
        bool pressed;
    };
    constexpr double kMargin = PointerReach::kMargin / 60; // [view units]
    constexpr std::chrono::milliseconds kPace{5};
    const std::vector<Sample> kReleased = {{true, 0.1, false}, {true, 0.3, false}};
    const std::vector<Sample> kPressed = {{true, 0.1, true}, {true, 0.3, true}};
    const std::vector<Sample> kLost = {{true, 0.1, false}, {true, 0.3, false}, {false, 0, false}};
    const struct {
        const char *name;
        std::vector<Sample> samples;
        double z; // [view units] of the stylus now, at x 0
        double xMin, xMax, travel;
    } cases[] = {
        {"no sample: it holds still", {}, 1, 0, 0, 0},
        {"one sample, released at the front", {{true, 0.3, false}}, 1, 0, 0.3, kMargin},
        // To 0.3, and on by twice 0.2.
        {"going on twice as far", kReleased, 1, 0, 0.7, kMargin},
        // 100 mm/s for 50 ms: 5 mm in, which takes the proxy across by half of it at most.
        {"pressed: in at the press speed", kPressed, 1, 0, 0.7, 5.0 / 120 + kMargin},
        // 200 mm/s for 50 ms: 10 mm.
        {"released inside: out at the lift speed", kReleased, 0, 0, 0.7, 10.0 / 120 + kMargin},
        {"released, 4 mm from the front", kReleased, 56.0 / 60, 0, 0.7, 4.0 / 120 + kMargin},
        {"pressed at the back: no way in left", kPressed, -1, 0, 0.7, kMargin},
        {"the pointer lost: it holds still", kLost, 1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PointerReach reach;
        std::chrono::steady_clock::time_point time;
        for (const Sample &given : c.samples) {
            PointerSample sample;
            sample.pointer.mapped = given.mapped;
            sample.pointer.x = given.x;
            sample.pressed = given.pressed;
            time += kPace;
            reach.sampled(sample, kViewCube, time);
        }
        ViewBox box;
        double travel = -1;
        reach.reach(at(0, {0, 0, c.z}, {0, 0, c.z}), 50, &box, &travel);
        expectBox(box, c.xMin, c.xMax, 0, 0);
        EXPECT_NEAR(travel, c.travel, 1e-9);
    }
}

TEST(CaptureRegionTest, APointerAfterAPauseIsTakenOnAtThePaceOfTheFramesBefore) {
    PointerReach reach;
    std::chrono::steady_clock::time_point time;
    const auto sampleAt = [&](double x, std::chrono::milliseconds after) {
        PointerSample sample;
        sample.pointer.mapped = true;
        sample.pointer.x = x;
        time += after;
        reach.sampled(sample, kViewCube, time);
    };
    // 0.01 view units a 10 ms frame, then 0.2 over a pause of 200 ms.
    for (int frame = 0; frame <= 4; ++frame) sampleAt(0.01 * frame, std::chrono::milliseconds(10));
    sampleAt(0.24, std::chrono::milliseconds(200));
    ViewBox box;
    double travel = 0;
    reach.reach(at(0, {0.24, 0, 1}, {0.24, 0, 1}), 50, &box, &travel);
    // A 10 ms frame's share of the 0.2 is 0.01: on from 0.24 by twice that, or back by it.
    expectBox(box, 0.23, 0.26, 0, 0);
}

TEST(CaptureRegionTest, APathsRegionReachesTheProxysDistanceAroundAPointersHoldsTheProxy) {
    // Pressed 0.7 in under a proxy 0.05 to the side of it.
    const DeviceState now = at(0, {0, 0, -0.5}, {0.03, 0.04, 0.2});
    const PathReach path(pathOf("0 0 0 0\n"));
    EXPECT_NEAR(path.proxyReach(now), std::sqrt(0.03 * 0.03 + 0.04 * 0.04 + 0.7 * 0.7), 1e-12);
    const PointerReach pointer;
    EXPECT_EQ(pointer.proxyReach(now), 0);
    ViewBox box;
    double travel = 0;
    pointer.reach(now, 50, &box, &travel);
    expectBox(box, 0, 0.03, 0, 0.04);
}

} // namespace
} // namespace simhaptics
