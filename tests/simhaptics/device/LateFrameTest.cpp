// A frame held back under the real-time clock while the pressed stylus moves on, past the
// region the last capture read: the servo decides nothing there. The contact and the
// proxy hold, the journal says so in one line, and once frames come again the contact
// goes on where the stylus is, with no untouch.
#include "DeviceTest.h"
#include "TestWindow.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace simhaptics::test {
namespace {

using Clock = std::chrono::steady_clock;

// [ms, view units]: down onto the square at x -0.4 from 300 ms on, pressed 3 mm in,
// then from 1000 ms right over it to x 0.4 by 1400 ms, and held there.
constexpr char kStroke[] = "0    -0.4 0  0.1\n"
                           "300  -0.4 0  0.1\n"
                           "400  -0.4 0 -0.05\n"
                           "1000 -0.4 0 -0.05\n"
                           "1400  0.4 0 -0.05\n";
constexpr double kMovedOn = -0.39; // [view units] the stylus's x once the stroke is under way
constexpr auto kHeldBack = std::chrono::milliseconds(700); // the late frame: past 1400 ms
constexpr auto kFramesAfter = std::chrono::milliseconds(200);
constexpr auto kHangGuard = std::chrono::seconds(20);

class LateFrameTest : public DeviceTest {
protected:
    static HLdouble stylusX() {
        HLdouble p[3] = {0, 0, 0};
        hlGetDoublev(HL_DEVICE_POSITION, p);
        return p[0];
    }
};

TEST_F(LateFrameTest, TheContactHoldsWhileTheStylusIsWhereNoCaptureReadAndGoesOnAfter) {
    Settings settings; // the real-time clock
    settings.pathFile = writeFile("stroke.path", kStroke);
    settings.traceFile = pathInTemp("journal");
    ASSERT_TRUE(open(settings));
    const auto start = Clock::now();
    // Frames until the stroke is under way, touched.
    while (contactCalls().empty() || stylusX() < kMovedOn) {
        ASSERT_LT(Clock::now() - start, kHangGuard);
        frame(drawSquare);
    }
    std::this_thread::sleep_for(kHeldBack); // no frame: the last capture stays
    for (const auto resumed = Clock::now(); Clock::now() - resumed < kFramesAfter;)
        frame(drawSquare);
    HLdouble proxy[3] = {0, 0, 0};
    hlGetDoublev(HL_PROXY_POSITION, proxy);
    shutdown();

    const std::vector<std::size_t> contacts = contactCalls();
    ASSERT_EQ(contacts.size(), 1u) << "an untouch where the capture's region ended";
    EXPECT_EQ(delivered[contacts[0]].event, HL_EVENT_TOUCH);
    EXPECT_NEAR(proxy[0], 0.4, 1e-6) << "the contact went on under the stylus";
    int holds = 0;
    for (const std::string &line : linesOf(readFile(settings.traceFile)))
        if (line.rfind("hold ", 0) == 0) {
            ++holds;
            EXPECT_THAT(line, ::testing::MatchesRegex(
                                  "hold [0-9]+ ms: the stylus is outside the captured region; "
                                  "contact and proxy held until a capture covers it"));
        }
    EXPECT_EQ(holds, 1);
}

} // namespace
} // namespace simhaptics::test
