/*
 * Drives the simulated device through the toolkit calls and keeps a record of the events it
 * delivers. SetUp prepares the window and folder, open initialises the device and registers
 * recordEvent, and frame then draws a surface and runs hlCheckEvents. As recordEvent is a free
 * function, it learns the frame number and whether a check is running from two variables that
 * frame sets, and appends to the static list the tests read. The replay helpers do the same work
 * in child processes, whose output files the parent compares.
 */
#include "DeviceTest.h"

#include "TestWindow.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace simhaptics::test {

std::vector<Delivered> DeviceTest::delivered;

namespace {

bool checking = false; // inside the fixture's hlCheckEvents
int currentFrame = 0;  // the fixture's frame number

} // namespace

std::string repeatedStrokes() {
    constexpr int kStrokes = 8;
    constexpr int kFirst = 300;   // [ms]
    constexpr int kPeriod = 1000; // [ms]
    std::string path = "0 0 0 0.9\n";
    for (int i = 0; i < kStrokes; ++i) {
        // For i = 2 the stroke starts at 2300 ms, is down by 2400, past the edge by 2600, up by
        // 2700 and back by 2800, then rests above the sphere until 3300.
        const int start = kFirst + i * kPeriod;
        path += std::to_string(start) + " 0 0 0.9\n";
        path += std::to_string(start + 100) + " 0 0 -0.3\n";
        path += std::to_string(start + 300) + " 0.8 0 -0.3\n";
        path += std::to_string(start + 400) + " 0.8 0 0.9\n";
        path += std::to_string(start + 500) + " 0 0 0.9\n";
    }
    return path;
}

void recordEvent(HLenum event, HLuint object, HLenum, HLcache *, void *) {
    Delivered call{event, object, {0, 0, 0}, currentFrame, checking, std::this_thread::get_id()};
    // This query is itself a call the journal writes down: JournalTest expects its line right
    // after each event line it checks.
    hlGetDoublev(HL_DEVICE_POSITION, call.position);
    DeviceTest::delivered.push_back(call);
}

void DeviceTest::SetUp() {
    openWindow();
    // Named after the test process and the test, so that a death test's child, which
    // runs the test again from the start, finds the folder of its parent.
    const bool inChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const long testProcess = inChild ? ::getppid() : ::getpid();
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    tempDir = (std::filesystem::temp_directory_path() /
               ("simhaptics-" + std::to_string(testProcess) + "-" + test->test_suite_name() + "-" +
                test->name()))
                  .string();
    // Only the parent empties the folder. In sameFileFromTwoRuns the second child starts while the
    // first one's file is still to be read, so clearing it there would lose that file.
    if (!inChild) std::filesystem::remove_all(tempDir);
    std::filesystem::create_directories(tempDir);
    delivered.clear();
    currentFrame = frames = 0;
}

void DeviceTest::TearDown() {
    // The simulation ends before the folder with its path and output files goes. A child that
    // leaves through std::exit never gets here, so its files stay for the parent.
    shutdown();
    std::filesystem::remove_all(tempDir);
}

bool DeviceTest::open(const Settings &settings) {
    useSettings(settings);
    return openFromEnvironment();
}

bool DeviceTest::openFromEnvironment() {
    openedDevice = hdInitDevice(HD_DEFAULT_DEVICE);
    // On failure nothing below has run: madeContext and shape keep their earlier values, and no
    // callback is registered.
    if (hdGetError().errorCode != HD_SUCCESS) return false;
    // JournalTest lists the calls from here to the callbacks in this order, so adding or moving
    // one changes the journal it expects.
    madeContext = hlCreateContext(openedDevice);
    hlMakeCurrent(madeContext);
    shape = hlGenShapes(1);
    hlMatrixMode(HL_TOUCHWORKSPACE);
    hlLoadIdentity();
    hlOrtho(-1, 1, -1, 1, -1, 1);
    for (const HLenum event : {HL_EVENT_TOUCH, HL_EVENT_UNTOUCH, HL_EVENT_MOTION})
        hlAddEventCallback(event, HL_OBJECT_ANY, HL_CLIENT_THREAD, recordEvent, nullptr);
    return true;
}

bool DeviceTest::close() {
    hlMakeCurrent(nullptr);
    hlDeleteContext(madeContext);
    hdDisableDevice(openedDevice);
    return hdGetError().errorCode == HD_SUCCESS;
}

Settings DeviceTest::onPath(const std::string &pathText, int frameSteps) {
    Settings settings;
    settings.frameClockSteps = frameSteps;
    // The name is fixed, so a second call in the same test overwrites the path of the first.
    settings.pathFile = writeFile("stylus.path", pathText);
    return settings;
}

// Window and folder stay for the next case. The number recordEvent reads needs no reset, since
// frame sets it before any check.
void DeviceTest::endCase() {
    shutdown();
    delivered.clear();
    frames = 0;
}

void DeviceTest::frame(void (*draw)(), HLuint id) {
    // Counted up before anything is drawn, so events of the first frame carry 1.
    currentFrame = ++frames;
    hlBeginFrame();
    clearWindow();
    if (draw != nullptr) {
        // An id of 0 stands for the shape that open generated.
        hlBeginShape(HL_SHAPE_DEPTH_BUFFER, id == 0 ? shape : id);
        draw();
        hlEndShape();
    }
    hlEndFrame();
    checking = true;
    hlCheckEvents();
    checking = false;
}

std::string DeviceTest::pathInTemp(const std::string &name) const {
    return (std::filesystem::path(tempDir) / name).string();
}

std::string DeviceTest::writeFile(const std::string &name, const std::string &text) const {
    const std::string file = pathInTemp(name);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before its path is returned.
    std::ofstream(file) << text;
    return file;
}

std::string DeviceTest::readFile(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DeviceTest::sameFileFromTwoRuns(const std::string &name,
                                            const std::function<void(const std::string &)> &child) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // each run a fresh process
    const std::string first = pathInTemp("first-" + name);
    const std::string second = pathInTemp("second-" + name);
    // The child expression runs only in the new process; "^$" also demands that it prints nothing
    // to stderr.
    EXPECT_EXIT(child(first), ::testing::ExitedWithCode(EXIT_SUCCESS), "^$");
    EXPECT_EXIT(child(second), ::testing::ExitedWithCode(EXIT_SUCCESS), "^$");
    const std::string text = readFile(first);
    EXPECT_EQ(readFile(second), text) << "the two runs differ";
    return text;
}

void DeviceTest::replayAndExit(Settings settings, const std::function<void()> &beforeLastFrame) {
    // [ms, view units]: within the 600 ms of frames.
    constexpr char kOntoTheSphere[] = "0   0   0 0.9\n"
                                      "200 0   0 0.3\n"
                                      "500 0.3 0 0.3\n";
    // 60 frames of 10 steps make 600 ms; the path stops moving at 500 ms, which leaves the last
    // ten frames still.
    settings.frameClockSteps = kReplayFrameSteps;
    settings.pathFile = writeFile("replay.path", kOntoTheSphere);
    // The failure status makes the parent's EXPECT_EXIT fail, as it asks for success.
    if (!open(settings)) std::exit(EXIT_FAILURE);
    for (int i = 0; i < kReplayFrames; ++i) {
        if (i == kReplayFrames - 1 && beforeLastFrame) beforeLastFrame();
        frame(drawSphere);
    }
    std::exit(EXIT_SUCCESS);
}

// Gives indices, not copies, so that a test can also walk the motions between two contacts:
// motion, touch, motion, untouch gives 1 and 3.
std::vector<std::size_t> DeviceTest::contactCalls() {
    std::vector<std::size_t> contacts;
    for (std::size_t i = 0; i < delivered.size(); ++i)
        if (delivered[i].event != HL_EVENT_MOTION) contacts.push_back(i);
    return contacts;
}

std::vector<std::string> DeviceTest::linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, so the last element is the last line written.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace simhaptics::test
