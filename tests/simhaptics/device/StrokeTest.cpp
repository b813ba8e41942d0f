// The servo loop under the frame clock: a stylus path down onto a shape, right off its
// edge and up gives a touch, motions that follow the path, and an untouch, in order.
#include "DeviceTest.h"
#include "TestWindow.h"
#include "shared/StylusPath.h"

#include <algorithm>

namespace simhaptics::test {
namespace {

constexpr int kFrameSteps = 10;             // [1 ms steps] per frame
constexpr int kFrames = 100;                // the whole path and a rest
constexpr double kEdge = 0.5;               // [view units] both shapes' footprint ends at x = 0.5
constexpr double kOneFrameOfStroke = 0.02;  // [view units] x travelled in a frame
constexpr double kDepthResolution = 1e-5;   // [view units] of the depth buffer, and more
constexpr double kOneStepOfDescent = 0.004; // [view units] z travelled in a step, 1.2 in 300

// [ms, view units]: held above, down through the surface, right past the edge, up.
constexpr char kStroke[] = "0    0   0  0.9\n"
                           "100  0   0  0.9\n"
                           "400  0   0 -0.3\n"
                           "800  0.8 0 -0.3\n"
                           "900  0.8 0  0.9\n";

// Whether the stylus was at `p` at some step of frame `frame`.
bool onThePathDuring(const StylusPath &path, int frame, const HLdouble p[3]) {
    for (int step = (frame - 1) * kFrameSteps + 1; step <= frame * kFrameSteps; ++step) {
        const Vec3 at = path.positionAt(step);
        if (at.x == p[0] && at.y == p[1] && at.z == p[2]) return true;
    }
    return false;
}

class StrokeTest : public DeviceTest {};

TEST_F(StrokeTest, TouchThenMotionsAlongThePathThenUntouchForEitherShape) {
    const struct {
        const char *name;
        void (*draw)();
        double top; // [view units] the surface's z at the centre
    } shapes[] = {{"sphere", drawSphere, 0.5}, {"square", drawSquare, 0.0}};
    StylusPath path;
    std::string error;
    ASSERT_TRUE(StylusPath::parse(kStroke, "stroke", &path, &error)) << error;

    for (const auto &s : shapes) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(open(onPath(kStroke, kFrameSteps)));
        for (int i = 0; i < kFrames; ++i) frame(s.draw);

        for (std::size_t i = 0; i < delivered.size(); ++i) {
            SCOPED_TRACE(::testing::Message()
                         << "call " << i << " in frame " << delivered[i].frame);
            EXPECT_TRUE(onThePathDuring(path, delivered[i].frame, delivered[i].position));
        }
        const std::vector<std::size_t> contacts = contactCalls();
        ASSERT_EQ(contacts.size(), 2u);
        const Delivered &touch = delivered[contacts[0]];
        const Delivered &untouch = delivered[contacts[1]];
        EXPECT_EQ(touch.event, HL_EVENT_TOUCH);
        EXPECT_EQ(touch.object, shape);
        EXPECT_LT(touch.position[2], s.top);
        EXPECT_GE(touch.position[2], s.top - kOneStepOfDescent - kDepthResolution);
        EXPECT_EQ(untouch.event, HL_EVENT_UNTOUCH);
        EXPECT_EQ(untouch.object, shape);
        EXPECT_NEAR(untouch.position[0], kEdge, kOneFrameOfStroke);

        int touchedMotions = 0;
        double lastX = 0;
        for (std::size_t i = 0; i < delivered.size(); ++i) {
            if (delivered[i].event != HL_EVENT_MOTION) continue;
            const bool touched = i > contacts[0] && i < contacts[1];
            EXPECT_EQ(delivered[i].object, touched ? shape : HL_OBJECT_ANY) << "call " << i;
            if (!touched) continue;
            ++touchedMotions;
            EXPECT_GE(delivered[i].position[0], lastX);
            lastX = delivered[i].position[0];
        }
        EXPECT_GT(touchedMotions, 10);
        EXPECT_GT(lastX, kEdge - kOneFrameOfStroke);
        EXPECT_TRUE(std::any_of(delivered.begin() + static_cast<long>(contacts[1]) + 1,
                                delivered.end(),
                                [](const Delivered &d) { return d.event == HL_EVENT_MOTION; }))
            << "moving free raises motions too";

        endCase();
    }
}

void drawNothing() {}

TEST_F(StrokeTest, AShapeThatChangesOrVanishesUnderThePressedStylusIsLeft) {
    // [ms, view units]: down through the sphere's top in 100 ms, then held pressed.
    constexpr char kPress[] = "0 0 0 0.9\n100 0 0 -0.3\n";
    constexpr int kPressedFrames = 20; // well past the touch
    const struct {
        const char *name;
        void (*then)(); // drawn from frame kPressedFrames + 1 on
    } cases[] = {{"sphere, then the square", drawSquare}, {"sphere, then nothing", drawNothing}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(onPath(kPress, kFrameSteps)));
        for (int i = 0; i < kPressedFrames; ++i) frame(drawSphere);
        for (int i = 0; i < kPressedFrames; ++i) frame(c.then);

        std::vector<std::pair<HLenum, int>> contacts; // event and frame
        for (const Delivered &d : delivered)
            if (d.event != HL_EVENT_MOTION) contacts.emplace_back(d.event, d.frame);
        // The last sphere frame's surface holds through the next frame's steps; the
        // change is felt in the frame after that.
        EXPECT_EQ(contacts, (std::vector<std::pair<HLenum, int>>{
                                {HL_EVENT_TOUCH, contacts.empty() ? 0 : contacts[0].second},
                                {HL_EVENT_UNTOUCH, kPressedFrames + 2}}));
        endCase();
    }
}

} // namespace
} // namespace simhaptics::test
