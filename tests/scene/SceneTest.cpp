/*
 * Runs each scene test in a temporary folder of its own, against one window that the suite opens
 * first. SetUp makes the folder, start hands the simulator its settings before the scene opens the
 * device, and frame then drives the scene through one pass. What came of it is read back through
 * surface and the journal file. TearDown shuts the simulator down before it removes the folder
 * that holds the journal.
 */
#include "SceneTest.h"

#include "TestWindow.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace palpix::test {

namespace {

constexpr int kFrameClockSteps = 10; // [1 ms steps] per frame: deterministic servo

} // namespace

void SceneTest::SetUpTestSuite() { TestWindow::open(); }

void SceneTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scene-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so only afterwards does pattern name the real
    // folder.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tempDir = pattern;
    reports.clear();
    // A scene of an earlier test may have fitted the view to a size it was given.
    glViewport(0, 0, TestWindow::kSize, TestWindow::kSize);
}

void SceneTest::TearDown() {
    simhaptics::shutdown();
    std::filesystem::remove_all(tempDir);
}

bool SceneTest::start(simhaptics::Settings settings) {
    settings.traceFile = pathInTemp("journal");
    // Zero counts as unset here, so a test cannot ask for 0 steps through start.
    if (settings.frameClockSteps == 0) settings.frameClockSteps = kFrameClockSteps;
    settings.wholeViewport = true; // the surface's coverage, of the whole view, tells the shape
    simhaptics::useSettings(settings);
    const bool started = scene.initHaptics();
    if (started) scene.initGraphics();
    return started;
}

int SceneTest::frame(const Message *message, int messageResult, int eventResult) {
    if (message != nullptr) {
        EXPECT_EQ(scene.processMessage(message), 0);
    }
    scene.beginHapticFrame();
    scene.preRender();
    scene.render(messageResult, eventResult);
    scene.endHapticFrame();
    return scene.checkEvents();
}

simhaptics::SurfaceInfo SceneTest::surface() const {
    simhaptics::SurfaceInfo info;
    // A function that returns a value cannot hold a fatal assertion, so after a failure the caller
    // goes on with info as it stands.
    EXPECT_TRUE(simhaptics::lastSurface(scene.shapeId, &info)) << "no surface for the shape";
    return info;
}

std::vector<std::string> SceneTest::journal() const {
    std::vector<std::string> lines;
    std::ifstream in(pathInTemp("journal"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string SceneTest::pathInTemp(const std::string &name) const {
    return (std::filesystem::path(tempDir) / name).string();
}

Message commandMessage(const char *command, const char *args, std::int32_t id) {
    Message message;
    std::memset(&message, 'x', sizeof message);
    fillMessage(message, id, command, args);
    return message;
}

} // namespace palpix::test
