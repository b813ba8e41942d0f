// The servo step raises a motion only once the proxy has moved more than the motion
// tolerance (0.1 mm) since the last motion, and never for a stylus held still; it holds
// the contact while the stylus is where no capture has read, and allocates nothing.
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

// `whole` with only the pixels of `region` kept, as a capture of that region makes it.
DepthSurface cropped(const DepthSurface &whole, const DepthSurface::Region &region) {
    std::vector<float> heights;
    DepthSurface::Extent extent;
    for (int row = region.row; row < region.row + region.rows; ++row)
        for (int column = region.column; column < region.column + region.columns; ++column) {
            const float z =
                whole.heightMap()[static_cast<std::size_t>(row) * whole.columns() + column];
            heights.push_back(z);
            if (!std::isnan(z)) extent.include(z);
        }
    return DepthSurface(whole.shape(), whole.columns(), whole.rows(), whole.viewToGrid(), region,
                        std::move(heights), extent);
}

TEST(ServoStepTest, AStylusPastTheCapturedRegionHoldsTheContactUntilACaptureCoversIt) {
    // A square at z = 0 over |x|, |y| < 0.5 on a 200 x 200 grid, 0.01 view units a pixel;
    // the frame's capture read x -0.2..0.2 of it. The stylus presses in at x 0 and moves
    // right, still over the square, to x 0.4 by step 400, while the next frame is held
    // back; at step 500 it comes with the whole square.
    constexpr int kGrid = 200;
    constexpr int kLateFrame = 500;
    const DepthSurface square = viewCubeSurface(1, kGrid, [](double x, double y) {
        return std::fabs(x) < 0.5 && std::fabs(y) < 0.5 ? 0.0
                                                        : std::numeric_limits<double>::quiet_NaN();
    });
    const DepthSurface read = cropped(square, DepthSurface::Region{80, 80, 40, 40});
    const std::string stroke = "0 0 0 0.05\n100 0 0 -0.05\n400 0.4 0 -0.05\n";
    struct Run {
        std::vector<HLenum> contacts;    // touches and untouches, in order
        std::vector<DeviceState> states; // after each step
    };
    const auto run = [&](const DepthSurface &first) {
        StylusPath path;
        std::string error;
        EXPECT_TRUE(StylusPath::parse(stroke, "test.path", &path, &error)) << error;
        Exchange exchange;
        exchange.publishSurfaces(std::make_shared<SurfaceSet>(SurfaceSet{first}));
        ServoStep servo(std::make_unique<PathStylus>(path), exchange);
        Run made;
        std::vector<HapticEvent> events;
        for (int step = 1; step <= kLateFrame + 100; ++step) {
            if (step == kLateFrame)
                exchange.publishSurfaces(std::make_shared<SurfaceSet>(SurfaceSet{square}));
            servo.run();
            made.states.push_back(servo.device());
            exchange.takeEvents(&events);
            for (const HapticEvent &event : events)
                if (event.type != HL_EVENT_MOTION) made.contacts.push_back(event.type);
        }
        return made;
    };
    const Run whole = run(square);
    const Run region = run(read);

    // Without the hold the region's edge would be a rim: an untouch at x 0.2, and a
    // stylus below the surface that cannot touch again.
    EXPECT_EQ(whole.contacts, std::vector<HLenum>{HL_EVENT_TOUCH});
    EXPECT_EQ(region.contacts, std::vector<HLenum>{HL_EVENT_TOUCH});
    bool held = false;
    for (std::size_t i = 0; i < region.states.size(); ++i) {
        const DeviceState &a = whole.states[i];
        const DeviceState &b = region.states[i];
        SCOPED_TRACE(::testing::Message() << "step " << i + 1);
        const bool same = a.proxy == b.proxy && a.force == b.force;
        if (b.holds == 0) {
            EXPECT_TRUE(same) << "what is felt stays the same while the region covers";
        } else if (static_cast<int>(i + 1) < kLateFrame) {
            held = true;
            EXPECT_EQ(b.proxy, region.states[i - 1].proxy) << "the proxy is held";
            EXPECT_GT(length(b.force), 0.0) << "and pulls the stylus back";
            EXPECT_LT(b.proxy.x, 0.2);
        } else {
            EXPECT_TRUE(same) << "once covered again, the contact goes on as it would have";
        }
        EXPECT_LE(b.holds, 1u) << "one hold, from the stylus leaving until the late frame";
    }
    EXPECT_TRUE(held);
}

} // namespace
} // namespace simhaptics
