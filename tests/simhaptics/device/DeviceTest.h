// A fixture for the simulated device through the toolkit calls: the window, a fresh
// temporary folder (shared with death-test children), the device opened and mapped the way the
// haptics library does it, and callbacks that record every event they are given.
#pragma once

#include <HD/hd.h>
#include <HL/hl.h>
#include <simhaptics/Simulator.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace simhaptics::test {

// One callback call, as the recording callbacks saw it.
struct Delivered {
    HLenum event;
    HLuint object;
    HLdouble position[3]; // HL_DEVICE_POSITION during the call
    int frame;            // of DeviceTest::frame, counted from 1
    bool insideCheck;     // whether hlCheckEvents was running
    std::thread::id thread;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // hdInitDevice and hdGetError with `settings`; true when the device opened. Then a
    // context made current, one shape, the workspace mapped onto the view cube, and the
    // recording callbacks for touch, untouch and motion on any object.
    bool open(const Settings &settings);
    bool openFromEnvironment(); // the same, with the settings given before, or none

    // Releases what open made, as a client ends a session: no context current, the
    // context deleted, the device disabled; true when hdGetError then reports nothing.
    bool close();

    // The frame clock at `frameSteps` steps a frame, the stylus on the path `pathText`.
    Settings onPath(const std::string &pathText, int frameSteps);

    // Ends the device of one case of a table, so that the next one opens afresh: its
    // events and frames are forgotten.
    void endCase();

    // One haptic frame that specifies `draw` (nothing when null) as shape `shape`, then
    // hlCheckEvents.
    void frame(void (*draw)(), HLuint shape = 0);

    std::string pathInTemp(const std::string &name) const;
    std::string writeFile(const std::string &name, const std::string &text) const;
    static std::string readFile(const std::string &file);
    static std::vector<std::string> linesOf(const std::string &text);

    // What `child` writes into the file it is given, run twice, each time in a fresh
    // process that must end through exit with success; a failure when the two differ.
    std::string sameFileFromTwoRuns(const std::string &name,
                                    const std::function<void(const std::string &)> &child);

    // In such a child: opens with `settings` (its output files) on the frame clock at
    // kReplayFrameSteps, the stylus down onto the sphere and along it, then still, so
    // that the last frames raise nothing; runs kReplayFrames frames of the sphere,
    // `beforeLastFrame` before the last one, and exits.
    [[noreturn]] void replayAndExit(Settings settings,
                                    const std::function<void()> &beforeLastFrame = {});
    static constexpr int kReplayFrameSteps = 10; // [1 ms steps] per frame
    static constexpr int kReplayFrames = 60;

    HHD openedDevice = HD_INVALID_HANDLE; // by the last open
    HHLRC madeContext = nullptr;
    HLuint shape = 0;
    int frames = 0;

    // Where in `delivered` the touches and untouches are, in order.
    static std::vector<std::size_t> contactCalls();

public:
    static std::vector<Delivered> delivered; // by recordEvent, cleared at SetUp

private:
    std::string tempDir;
};

// A stylus path for the real-time clock [ms, view units]: every second from 300 ms on,
// down through the sphere at the middle, right past its edge, up and back. It repeats,
// since the servo thread may run past the first stroke before the first frame has
// specified a surface (a slow machine, a sanitizer): a stylus already below a surface
// when it appears has not touched it.
std::string repeatedStrokes();

// Records the call into DeviceTest::delivered.
void recordEvent(HLenum event, HLuint object, HLenum thread, HLcache *cache, void *userdata);

} // namespace simhaptics::test
