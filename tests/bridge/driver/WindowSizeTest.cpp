// A window wider than the GL renders: for a host of the raw contract, made as wide as it
// renders, before anything is drawn, with a line that says so; otherwise the renderer draws
// nothing into it (a wall at the near plane to feel), crashes, or X refuses the size. A host
// that ends sessions has such a start refused, and the process goes on. Through the exported
// init and the real scene.
#include "ChildScenario.h"
#include "ScenarioFiles.h"
#include "Timeline.h"
#include "TracedScene.h"

#include "JvmTestMain.h"
#include "bridge/Driver.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <string>

namespace palpix::test {
namespace {

using ::testing::ExitedWithCode;

constexpr int kHeight = 100;         // [px] low, so that the widest window the GL renders is small
constexpr int kRendered = 16384;     // [px] llvmpipe's GL_MAX_VIEWPORT_DIMS
constexpr int kBeyondX = 65536;      // [px] more than X's 16-bit sizes hold
constexpr int kGoesOnStatus = 7;     // how the child ends itself after its sessions
constexpr int kOrdinaryWidth = 160;  // [px] a window that every GL renders
constexpr int kOrdinaryHeight = 120; // [px]

// One scenario a test: a death test's child runs its test from the start.
void expectMadeAsWideAsTheGLRenders(int width) {
    const ScenarioFiles out("wide-window-" + std::to_string(width));
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, out.journal);
            // The command taken is a frame drawn; the dispose ends the one after.
            PALPIX_JNI_INIT(jniEnv(), makeHost("awaitInit; send change circle 1; dispose"), width,
                            kHeight);
        },
        ExitedWithCode(255),
        "The window is " + std::to_string(kRendered) + " x " + std::to_string(kHeight) +
            " pixels: the GL renders no more than " + std::to_string(kRendered) + " x " +
            std::to_string(kRendered) + "\n(.|\n)*Haptic device disposed");
    // The whole view read: the sphere stretched across it, not a wall in front of it.
    const Timeline journal(out.journal);
    const int surface = journal.find("surface 1 ");
    ASSERT_GE(surface, 0) << "a frame was drawn";
    const std::string &line = journal.lines()[static_cast<std::size_t>(surface)];
    EXPECT_EQ(line.rfind("surface 1 0.19", 0), 0u) << line;
}

TEST(DriverWindow, AWindowTheGLDrewNothingIntoIsMadeAsWideAsItRenders) {
    expectMadeAsWideAsTheGLRenders(20000);
}

TEST(DriverWindow, AWindowTheGLCrashedOnIsMadeAsWideAsItRenders) {
    expectMadeAsWideAsTheGLRenders(32767);
}

TEST(DriverWindow, AWindowXCannotMakeIsMadeAsWideAsTheGLRenders) {
    expectMadeAsWideAsTheGLRenders(kBeyondX);
}

struct AskedSize {
    const char *name;
    int width;  // [px]
    int height; // [px]
};

void PrintTo(const AskedSize &c, std::ostream *os) { *os << c.name; }

class TooLargeForASessionHost : public ::testing::TestWithParam<AskedSize> {};

// Refused before GLUT, GL or the device is started, so before anything of that size is
// made; the host learns why and how large a window may be, and starts again.
TEST_P(TooLargeForASessionHost, IsARefusedStartAndTheNextStartOpens) {
    const AskedSize &c = GetParam();
    const ScenarioFiles out(std::string("too-large-") + c.name);
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            useSimulatedDevice(true, out.journal);
            const jobject refused = makeSessionHost("awaitInit; describeStart");
            startDriver(jniEnv(), refused, c.width, c.height, TracedScene::make);
            joinHost(refused);
            std::printf("init returned, GLUT initialised: %d\n", glutGet(GLUT_INIT_STATE));
            std::fflush(stdout);
            const jobject next = makeSessionHost("awaitInit; pause 20; close");
            startDriver(jniEnv(), next, kOrdinaryWidth, kOrdinaryHeight, TracedScene::make);
            joinHost(next);
            std::exit(kGoesOnStatus);
        },
        ExitedWithCode(kGoesOnStatus), "^$");

    const Timeline timeline(out.timeline);
    EXPECT_EQ(timeline.missingInOrder({
                  "Failed to initialize haptic device",
                  "host initDone=true initFailed=true notified=true",
                  "host failureCause=window-too-large windowSizeLimit=" + std::to_string(kRendered),
                  "init returned, GLUT initialised: 0",
                  "scene 2 initHaptics = true",
                  "report stop \"closed\" 0 monitor=free",
              }),
              "")
        << timeline.text();
    EXPECT_EQ(timeline.starting("report stop \"start-failed\" 0 monitor=free").size(), 1u)
        << timeline.text();
    EXPECT_LT(timeline.find("scene 1 initHaptics"), 0) << "the device was not opened";
    EXPECT_EQ(Timeline(out.journal).starting("hdInitDevice").size(), 1u) << "the second start's";
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooLargeForASessionHost,
                         ::testing::Values(AskedSize{"beyondX", kBeyondX, kBeyondX},
                                           AskedSize{"beyondTheGL", 20000, 20000},
                                           AskedSize{"oneColumnTooWide", kRendered + 1, kHeight}),
                         [](const ::testing::TestParamInfo<AskedSize> &row) {
                             return row.param.name;
                         });

} // namespace
} // namespace palpix::test
