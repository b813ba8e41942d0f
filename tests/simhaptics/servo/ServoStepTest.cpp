// The servo step raises a motion only once the proxy has moved more than the motion
// tolerance (0.1 mm) since the last motion, and never for a stylus held still.
#include "servo/ServoStep.h"
#include "AllocationCounter.h"
#include "ViewCubeSurface.h"
#include "servo/PathStylus.h"
#include "shared/Exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace simhaptics {
namespace {

constexpr int kSteps = 1000; // [ms] one second of servo steps

// Motions raised over kSteps steps of `pathText`, taken after every step so that none
// merges with the next. No surface and the identity mapping: 1 view unit is 1 mm.
int motionsAlong(const std::string &pathText) {
    StylusPath path;
    std::string error;
    EXPECT_TRUE(StylusPath::parse(pathText, "test.path", &path, &error)) << error;
    Exchange exchange;
    ServoStep servo(std::make_unique<PathStylus>(path), exchange);
    int motions = 0;
    std::vector<HapticEvent> events;
    for (int step = 0; step < kSteps; ++step) {
        servo.run();
        exchange.takeEvents(&events);
        for (const HapticEvent &event : events) motions += event.type == HL_EVENT_MOTION;
    }
    return motions;
}

TEST(ServoStepTest, RaisesAMotionForEachTenthOfAMillimetreThatTheProxyMoves) {
    const struct {
        const char *name;
        const char *path;
        int motions;
    } cases[] = {
        {"held still", "0 0 0 50\n", 0},
        {"a wobble within the tolerance", "0 0 0 50\n500 0.05 0 50\n1000 0 0 50\n", 0},
        // 0.5 mm at 0.5 um a step: past 0.1 mm at steps 201, 402, 603 and 804
        {"half a millimetre", "0 0 0 50\n1000 0.5 0 50\n", 4},
        {"half a millimetre in z", "0 0 0 50\n1000 0 0 50.5\n", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(motionsAlong(c.path), c.motions);
    }
}

// A flat surface at z = 0 over the view's middle half, on a 20 x 20 grid over -1..1.
DepthSurface flatMiddle() {
    constexpr int kGrid = 20;
    return viewCubeSurface(1, kGrid, [](double x, double y) {
        return std::fabs(x) < 0.5 && std::fabs(y) < 0.5 ? 0.0
                                                        : std::numeric_limits<double>::quiet_NaN();
    });
}

TEST(ServoStepTest, AStepAllocatesNothingWhileSurfacesComeAndGo) {
    using palpix::test::AllocationCounter;
    if (!AllocationCounter::available()) GTEST_SKIP() << "allocations cannot be counted here";
    constexpr int kFrameSteps = 10; // a new frame's surfaces every 10 ms
    StylusPath path;
    std::string error;
    // In and out of the surface, so that touches, untouches and motions are raised.
    ASSERT_TRUE(StylusPath::parse("0 0 0 0.5\n200 0 0 -0.2\n400 0.2 0 -0.2\n600 0 0 0.5\n",
                                  "test.path", &path, &error))
        << error;
    Exchange exchange;
    ServoStep servo(std::make_unique<PathStylus>(path), exchange);
    std::shared_ptr<const SurfaceSet> next = std::make_shared<SurfaceSet>(SurfaceSet{flatMiddle()});
    std::vector<HapticEvent> events;
    long allocations = 0;
    int raised = 0;
    for (int step = 0; step < kSteps; ++step) {
        if (step % kFrameSteps == 0) { // the client's frame: publish, keep what comes back
            std::shared_ptr<const SurfaceSet> back = exchange.publishSurfaces(next);
            next = back ? back : std::make_shared<SurfaceSet>(SurfaceSet{flatMiddle()});
            exchange.takeEvents(&events);
            raised += static_cast<int>(events.size());
        }
        AllocationCounter counter;
        servo.run();
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(raised, 2) << "the stroke raised no events";
}

} // namespace
} // namespace simhaptics
