// What the driver's frame loop allocates of its own: nothing. A binary of its own, since
// it stands in for malloc to count every allocation of the host thread (C++'s operator
// new and the VM's own allocations end there too). The scene counts what happens
// between the end of one frame's scene calls and the start of the next: the driver's
// monitor stay and command read, and GLUT's event handling. The buffer swap is left
// out: the GL driver allocates in it (Mesa does, a few blocks per swap).
#include "AllocationCounter.h"
#include "ChildScenario.h"
#include "ScenarioFiles.h"
#include "Timeline.h"

#include "JvmTestMain.h"
#include "bridge/Driver.h"
#include "scene/HapticScene.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sstream>
#include <string>

// Stands in for GLUT's swap, which the driver calls, to run the real one uncounted.
extern "C" void glutSwapBuffers() {
    static const auto swap = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    const palpix::test::AllocationCounter::Uncounted uncounted;
    swap();
}

namespace palpix::test {
namespace {

using ::testing::ExitedWithCode;

constexpr int kWidth = 64; // [px]
constexpr int kHeight = 48;
constexpr int kWarmUpFrames = 20;      // the first frames set up GL and GLUT state
constexpr int kMinMeasuredFrames = 50; // then the count must stay at zero
constexpr int kCommands = 3;           // sent once the warm-up is over

// Draws nothing and needs no device: only the driver's work is left between frames.
// Once warm, it lets the host go on to send its commands and dispose.
class CountingScene : public HapticScene {
public:
    static std::unique_ptr<HapticScene> make() { return std::make_unique<CountingScene>(); }

    bool initHaptics() override { return true; }
    void initGraphics() override {}
    int processMessage(const Message *) override {
        frameStarts();
        if (measuring()) ++commands_;
        return 0;
    }
    void beginHapticFrame() override { frameStarts(); }
    void endHapticFrame() override {}
    void preRender() override {}
    void render(int, int) override {}
    int checkEvents() override {
        frameEnds();
        return 0;
    }

private:
    bool measuring() const { return frames_ >= kWarmUpFrames; }
    void frameStarts() {
        if (inFrame_) return;
        inFrame_ = true;
        if (measuring()) between_ += counter_.count() - endMark_;
    }
    void frameEnds() {
        inFrame_ = false;
        if (++frames_ == kWarmUpFrames) letHostGo();
        if (measuring())
            std::printf("frames %d commands %d allocations %ld\n", frames_ - kWarmUpFrames,
                        commands_, between_);
        std::fflush(stdout);
        endMark_ = counter_.count();
    }
    // The host thread's alone.
    const AllocationCounter counter_; // made by the factory, on the host thread
    bool inFrame_ = false;
    int frames_ = 0;
    int commands_ = 0; // taken in measured frames
    long endMark_ = 0;
    long between_ = 0; // allocations between measured frames
};

// Both kinds of host: the raw contract's frames in GLUT's main loop, ended by dispose, and a
// session's frames in the driver's own loop of GLUT's events, ended by close.
struct FootprintHost {
    const char *name;
    jobject (*make)(const char *script);
    const char *end; // the script's last step
};

void PrintTo(const FootprintHost &c, std::ostream *os) { *os << c.name; }

constexpr int kDisposedStatus = 255; // exit(-1)
constexpr int kSessionEndStatus = 7; // the child's own end once the session has ended

class DriverFootprint : public ::testing::TestWithParam<FootprintHost> {};

TEST_P(DriverFootprint, TheFrameLoopAllocatesNothingOfItsOwn) {
    const FootprintHost &c = GetParam();
    const ScenarioFiles out(std::string("footprint-") + c.name);
    const std::string script = std::string("awaitInit; awaitGo; send change square 1;"
                                           "send change circle 2; send change square 3;"
                                           "pause 100; ") +
                               c.end;
    const bool disposes = std::string(c.end) == "dispose";
    EXPECT_EXIT(
        {
            beginChild(out.timeline);
            startDriver(jniEnv(), c.make(script.c_str()), kWidth, kHeight, CountingScene::make);
            std::exit(kSessionEndStatus); // init returned: the session has ended
        },
        ExitedWithCode(disposes ? kDisposedStatus : kSessionEndStatus),
        disposes ? "Haptic device disposed" : "");

    const std::vector<std::string> counts = Timeline(out.timeline).starting("frames ");
    ASSERT_FALSE(counts.empty()) << "fewer than " << kWarmUpFrames << " frames ran";
    std::istringstream last(counts.back());
    std::string word;
    int frames = 0;
    int commands = 0;
    long between = -1;
    last >> word >> frames >> word >> commands >> word >> between;
    EXPECT_GE(frames, kMinMeasuredFrames);
    EXPECT_EQ(commands, kCommands);
    EXPECT_EQ(between, 0) << "allocations over " << frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Hosts, DriverFootprint,
                         ::testing::Values(FootprintHost{"raw", makeHost, "dispose"},
                                           FootprintHost{"session", makeSessionHost, "close"}),
                         [](const ::testing::TestParamInfo<FootprintHost> &row) {
                             return row.param.name;
                         });

} // namespace
} // namespace palpix::test
