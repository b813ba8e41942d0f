// A window wider than the GL renders: made as wide as it renders, before anything is
// drawn, with a line that says so; before, the renderer drew nothing into it (a wall at
// the near plane to feel) or crashed. Through the exported init and the real scene.
#include "ChildScenario.h"
#include "ScenarioFiles.h"
#include "Timeline.h"

#include "JvmTestMain.h"
#include "bridge/Driver.h"

#include <gtest/gtest.h>

#include <string>

namespace palpix::test {
namespace {

using ::testing::ExitedWithCode;

constexpr int kHeight = 100;     // [px] low, so that the widest window the GL renders is small
constexpr int kRendered = 16384; // [px] llvmpipe's GL_MAX_VIEWPORT_DIMS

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

} // namespace
} // namespace palpix::test
