// Under the real-time servo thread: events reach callbacks only inside hlCheckEvents,
// on its caller's thread, and only the callbacks registered for them.
#include "DeviceTest.h"
#include "TestWindow.h"

#include <chrono>

namespace simhaptics::test {
namespace {

using Clock = std::chrono::steady_clock;

// The last of the eight strokes starts at 300 + 7 * 1000 = 7300 ms and is back by 7800 ms, just
// inside this limit.
constexpr auto kDeadline = std::chrono::seconds(8);    // the path's strokes, all of them
constexpr auto kPause = std::chrono::milliseconds(20); // servo time with no check running

int servoThreadCalls = 0;
int otherObjectCalls = 0;

void countServoThreadCall(HLenum, HLuint, HLenum, HLcache *, void *) { ++servoThreadCalls; }
void countOtherObjectCall(HLenum, HLuint, HLenum, HLcache *, void *) { ++otherObjectCalls; }

class EventDeliveryTest : public DeviceTest {};

TEST_F(EventDeliveryTest, OnlyInsideCheckEventsOnItsThreadToTheCallbacksRegisteredForThem) {
    Settings settings;
    settings.pathFile = writeFile("strokes.path", repeatedStrokes());
    ASSERT_TRUE(open(settings)); // the real-time clock: a servo thread
    const HLuint other = hlGenShapes(1);
    int touchesOfShape = 0;
    // The second shape is never drawn, since frame is called without an id and so specifies the
    // fixture's own shape. Its callbacks must therefore stay silent.
    hlAddEventCallback(HL_EVENT_TOUCH, other, HL_CLIENT_THREAD, countOtherObjectCall, nullptr);
    hlAddEventCallback(HL_EVENT_MOTION, other, HL_CLIENT_THREAD, countOtherObjectCall, nullptr);
    // These match the same events on any object but name the servo thread; the test expects
    // hlCheckEvents to pass them over and nothing else to call them.
    for (const HLenum event : {HL_EVENT_TOUCH, HL_EVENT_UNTOUCH, HL_EVENT_MOTION})
        hlAddEventCallback(event, HL_OBJECT_ANY, HL_SERVO_THREAD, countServoThreadCall, nullptr);
    // A lambda without captures converts to the plain function pointer needed here, so the counter
    // travels as user data. It is a local, and must outlive every check that may call this.
    hlAddEventCallback(
        HL_EVENT_TOUCH, shape, HL_CLIENT_THREAD,
        [](HLenum, HLuint, HLenum, HLcache *, void *count) { ++*static_cast<int *>(count); },
        &touchesOfShape);

    const auto start = Clock::now();
    bool untouched = false;
    while (!untouched && Clock::now() - start < kDeadline) {
        frame(drawSphere);
        std::this_thread::sleep_for(kPause); // the servo raises events meanwhile
        // Events raised during the pause show up here only after the next frame has run its check.
        for (const Delivered &d : delivered) untouched = untouched || d.event == HL_EVENT_UNTOUCH;
    }
    // Without a full stroke the checks below would have little or nothing to look at, so the test
    // stops here.
    ASSERT_TRUE(untouched) << "no untouch within " << kDeadline.count() << " s";

    int touches = 0;
    for (const Delivered &d : delivered) {
        EXPECT_TRUE(d.insideCheck);
        EXPECT_EQ(d.thread, std::this_thread::get_id());
        touches += d.event == HL_EVENT_TOUCH;
    }
    EXPECT_GE(touches, 1);
    // Each touch must reach both the callback for any object and the one for this shape, hence
    // equal counts.
    EXPECT_EQ(touchesOfShape, touches);
    EXPECT_EQ(otherObjectCalls, 0);
    EXPECT_EQ(servoThreadCalls, 0);
}

int callsAfterShutdown = 0;

TEST_F(EventDeliveryTest, ACallbackMayShutTheSimulationDown) {
    Settings settings;
    // Under the frame clock, and with no frame run, the touches queued by hand below are the ones
    // this test is about.
    settings.frameClockSteps = 1;
    ASSERT_TRUE(open(settings));
    hlAddEventCallback(
        HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD,
        [](HLenum, HLuint, HLenum, HLcache *, void *) { simhaptics::shutdown(); }, nullptr);
    hlAddEventCallback(
        HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD,
        [](HLenum, HLuint, HLenum, HLcache *, void *) { ++callsAfterShutdown; }, nullptr);
    const HLdouble position[3] = {0, 0, 0.5};
    simhaptics::queueEvent(HL_EVENT_TOUCH, shape, position);
    // The second touch checks that the rest of the queue is dropped too, not just the remaining
    // callbacks of the first. TearDown then calls shutdown once more on a simulation already
    // ended.
    simhaptics::queueEvent(HL_EVENT_TOUCH, shape, position);
    hlCheckEvents();
    EXPECT_EQ(callsAfterShutdown, 0) << "no callback is called once the simulation is gone";
}

} // namespace
} // namespace simhaptics::test
