// A fixture with the window, a simulated device that journals into a fresh temporary
// folder, and an XY scene reporting to a RecordingSink.
#pragma once

#include "RecordingSink.h"
#include "scene/XYScene.h"

#include <simhaptics/Simulator.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace palpix::test {

class SceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Opens the simulated device with `settings` (the journal added) for the scene, and
    // sets up its graphics; the result is initHaptics'.
    bool start(simhaptics::Settings settings = {});

    // One frame as the frame loop runs it; the result is checkEvents'.
    int frame(const Message *message = nullptr, int messageResult = 0, int eventResult = 0);

    // What the last frame handed the toolkit as the shape's surface.
    simhaptics::SurfaceInfo surface() const;

    std::vector<std::string> journal() const;
    std::string pathInTemp(const std::string &name) const;

    XYScene scene{RecordingSink::record};
    std::vector<Report> &reports = RecordingSink::reports();

private:
    std::string tempDir;
};

// A Message as the host would write it: the fields full of junk past each NUL.
Message commandMessage(const char *command, const char *args, std::int32_t id);

// The surface of each shape at the window's resolution.
constexpr double kSphereCoverage = 0.19635; // pi/16 of the view
constexpr double kSquareCoverage = 0.25;
constexpr double kCoverageTolerance = 0.005;

} // namespace palpix::test
