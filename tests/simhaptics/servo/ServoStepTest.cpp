// The servo step raises a motion only once the proxy has moved more than the motion
// tolerance (0.1 mm) since the last motion, and never for a stylus held still.
#include "servo/ServoStep.h"
#include "servo/PathStylus.h"
#include "shared/Exchange.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace simhaptics
