// The XY scene against a real window and the simulated device: what is drawn, what
// is felt, which commands switch the shape, and which toolkit calls it makes.
#include "SceneTest.h"
#include "TestWindow.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>

namespace palpix::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

enum class Shape { Sphere, Square };

// Compared byte for byte with the pixels read back, so even a slightly different shade counts as a
// miss.
const std::vector<std::uint8_t> kAmber = {255, 200, 0};
const std::vector<std::uint8_t> kBlack = {0, 0, 0};

// A point inside the square but outside the sphere, and one outside both [view units].
constexpr double kSquareCorner = 0.45;
constexpr double kOutside = 0.9;

void expectSurfaceOf(Shape shape, const simhaptics::SurfaceInfo &info) {
    if (shape == Shape::Sphere) {
        EXPECT_NEAR(info.coverage, kSphereCoverage, kCoverageTolerance);
        EXPECT_NEAR(info.zMax, 0.5, 0.01);
    } else {
        EXPECT_NEAR(info.coverage, kSquareCoverage, kCoverageTolerance);
        EXPECT_NEAR(info.zMin, 0.0, 1e-3);
        EXPECT_NEAR(info.zMax, 0.0, 1e-3);
    }
}

// The picture of each shape: amber at the centre, black far out, and the square's
// corner amber only for the square.
void expectPixelsOf(Shape shape) {
    EXPECT_EQ(TestWindow::pixelAt(0, 0), kAmber);
    EXPECT_EQ(TestWindow::pixelAt(kOutside, kOutside), kBlack);
    EXPECT_EQ(TestWindow::pixelAt(-kOutside, -kOutside), kBlack);
    // The point (0.45, -0.45) is about 0.64 from the centre, beyond the sphere's radius of 0.5 but
    // within the square's half side of 0.5.
    EXPECT_EQ(TestWindow::pixelAt(kSquareCorner, -kSquareCorner),
              shape == Shape::Square ? kAmber : kBlack);
}

class XYSceneTest : public SceneTest {};

TEST_F(XYSceneTest, ChangeSwitchesTheShapeSeenAndFeltInTheFrameThatTakesIt) {
    ASSERT_TRUE(start());
    struct Step {
        const char *args; // nullptr: a frame without a command
        Shape shape;
    };
    // The steps build on one another: the shape before any command, a switch each way, a shape
    // named again while it is shown, and a frame without a command, which must keep the last
    // shape.
    const Step steps[] = {
        {nullptr, Shape::Sphere},  {"square", Shape::Square}, {nullptr, Shape::Square},
        {"square", Shape::Square}, {"circle", Shape::Sphere}, {"circle", Shape::Sphere},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.args ? step.args : "(no command)");
        if (step.args) {
            const Message message = commandMessage("change", step.args, 1);
            frame(&message);
        } else {
            frame();
        }
        // Checked right after the frame that took the command, so a switch that reached the touch
        // or the picture one frame late would fail here.
        expectSurfaceOf(step.shape, surface());
        expectPixelsOf(step.shape);
    }
}

TEST_F(XYSceneTest, OnlyExactChangeCommandsSwitchAndEveryResultIsZero) {
    ASSERT_TRUE(start());
    struct Case {
        const char *command;
        const char *args;
        std::int32_t id;
        bool switches; // to the named shape; otherwise the shape stays
    };
    // The ID plays no part, whether negative or at the limits of its type. Command and argument
    // must match whole and in lower case, without trimming: a longer or shorter word, a space at
    // either end or an empty string leaves the shape alone.
    const Case cases[] = {
        {"change", "square", 0, true},       {"change", "circle", 0, true},
        {"change", "square", -7, true},      {"change", "circle", INT_MIN, true},
        {"change", "Square", 0, false},      {"change", "CIRCLE", 0, false},
        {"change", "square ", 0, false},     {"change", "circle ", 0, false},
        {"change", " square", 0, false},     {"change", "", 0, false},
        {"change", "squares", 0, false},     {"change", "triangle", 0, false},
        {"Change", "square", 0, false},      {"CHANGE", "circle", 0, false},
        {"change ", "square", 0, false},     {"changes", "circle", 0, false},
        {"chang", "square", 0, false},       {"", "square", 0, false},
        {"touch", "circle", INT_MAX, false},
    };
    // Each case runs from both shapes, because from one of them a wrong switch would not show: if
    // "squares" were taken for "square", the square would look right and only the run from the
    // sphere would fail.
    for (const Shape before : {Shape::Sphere, Shape::Square}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "\"" << c.command << "\" \"" << c.args << "\" ID " << c.id << " from "
                         << (before == Shape::Sphere ? "sphere" : "square"));
            // The case before may have left either shape behind, so a plain change command first
            // puts the scene into the one this run starts from.
            const Message select =
                commandMessage("change", before == Shape::Sphere ? "circle" : "square", 0);
            frame(&select);
            const Message message = commandMessage(c.command, c.args, c.id);
            frame(&message); // checks the result is 0
            Shape expected = before;
            if (c.switches) {
                // The argument is made a std::string because == on two C strings would compare
                // their addresses, not their text.
                expected = std::string(c.args) == "square" ? Shape::Square : Shape::Sphere;
            }
            expectSurfaceOf(expected, surface());
        }
    }
}

TEST_F(XYSceneTest, RenderDrawsTheSameWhateverItsArguments) {
    ASSERT_TRUE(start());
    // The reference frame is drawn with 0 and 0, so each pair here differs from it; the last two
    // take both ends of the int range in either order.
    const std::array<std::pair<int, int>, 4> arguments = {
        {{1, 0}, {0, -1}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}}};
    for (const char *shape : {"circle", "square"}) {
        const Message select = commandMessage("change", shape, 0);
        frame(&select);
        const auto picture = TestWindow::readBackBuffer();
        const auto felt = surface();
        for (const auto &[messageResult, eventResult] : arguments) {
            SCOPED_TRACE(::testing::Message()
                         << shape << " " << messageResult << " " << eventResult);
            frame(nullptr, messageResult, eventResult);
            // Compared as a bool, so a failure gives this message and not elements of two vectors
            // of 256 * 256 * 3 = 196608 bytes.
            EXPECT_TRUE(TestWindow::readBackBuffer() == picture) << "the picture changed";
            const auto now = surface();
            // No tolerance here: the same shape drawn again in the same view must give the very
            // same numbers.
            EXPECT_EQ(now.coverage, felt.coverage);
            EXPECT_EQ(now.zMin, felt.zMin);
            EXPECT_EQ(now.zMax, felt.zMax);
        }
    }
}

// Where the picture's amber lies in the back buffer [px]: how many pixels, their bounding
// box and their centre.
struct AmberArea {
    long count = 0;
    // The limits start crossed, so the first amber pixel sets all four. A picture without amber
    // leaves them crossed, with a count of 0.
    int left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN; // inclusive
    double centreX = 0, centreY = 0;
};

// Scans the whole window and not just the viewport, so amber drawn outside the viewport would
// count too and upset the comparison with the felt surface.
AmberArea amberArea() {
    const auto pixels = TestWindow::readBackBuffer();
    AmberArea area;
    double sumX = 0, sumY = 0;
    for (int row = 0; row < TestWindow::kSize; ++row) {
        for (int column = 0; column < TestWindow::kSize; ++column) {
            // Rows follow one another without padding, three bytes a pixel: row 1, column 2 starts
            // at (256 + 2) * 3 = 774.
            const auto at =
                pixels.begin() + (static_cast<long>(row) * TestWindow::kSize + column) * 3;
            if (!std::equal(kAmber.begin(), kAmber.end(), at)) continue;
            ++area.count;
            area.left = std::min(area.left, column);
            area.right = std::max(area.right, column);
            area.bottom = std::min(area.bottom, row);
            area.top = std::max(area.top, row);
            // Half a pixel is added because a pixel's centre, not its left edge, marks its place:
            // columns 64 to 191 average to 128, the middle of a window 256 wide.
            sumX += column + 0.5;
            sumY += row + 0.5;
        }
    }
    // Without amber there is nothing to divide by, and the centre stays at 0.
    if (area.count > 0) {
        area.centreX = sumX / static_cast<double>(area.count);
        area.centreY = sumY / static_cast<double>(area.count);
    }
    return area;
}

// The view is the largest square centred in the window, so the shape keeps its proportions
// and stays at the centre; what is felt is what is drawn, pixel for pixel.
TEST_F(XYSceneTest, ResizeFitsTheViewToTheLargestSquareCentredInTheWindow) {
    ASSERT_TRUE(start());
    frame();
    // SetUp has put the viewport back to the full window, so this shows that neither start nor a
    // frame changes it before resize is called.
    std::array<GLint, 4> unsized{};
    glGetIntegerv(GL_VIEWPORT, unsized.data());
    EXPECT_EQ(unsized, (std::array<GLint, 4>{0, 0, TestWindow::kSize, TestWindow::kSize}))
        << "before any size, as the window's context made it";
    struct Case {
        const char *what;
        int width, height;             // [px] given to resize
        std::array<GLint, 4> viewport; // x, y, width, height [px]
    };
    // The side is the smaller of width and height, and half of what is left over goes before it,
    // rounded down: (256 - 128) / 2 = 64 for the wide window, (255 - 100) / 2 = 77.5 and so 77 for
    // the odd one. The order of the last two matters, since 0 x 0 must keep the viewport that the
    // one-pixel case set.
    const Case cases[] = {
        {"square", 256, 256, {0, 0, 256, 256}},
        {"wide", 256, 128, {64, 0, 128, 128}},
        {"tall", 100, 256, {0, 78, 100, 100}},
        {"an odd margin: half a pixel left of centre", 255, 100, {77, 0, 100, 100}},
        {"one pixel", 1, 1, {0, 0, 1, 1}},
        {"no pixels: the view stays", 0, 0, {0, 0, 1, 1}},
    };
    for (const char *shape : {"circle", "square"}) {
        const Message select = commandMessage("change", shape, 0);
        // In the second round this frame is still drawn into the single pixel left by the last
        // case; the first case then sizes the view anew.
        frame(&select);
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << shape << ", " << c.what);
            // Only the scene is told of the size. The window itself keeps its 256 x 256 pixels,
            // and as no case is larger, each viewport lies wholly inside the buffer that is read
            // back.
            scene.resize(c.width, c.height);
            // The size is kept as given, even 0 x 0, where the viewport does not follow it.
            EXPECT_EQ(scene.width, c.width);
            EXPECT_EQ(scene.height, c.height);
            frame();
            std::array<GLint, 4> viewport{};
            glGetIntegerv(GL_VIEWPORT, viewport.data());
            // Fatal, because the checks below take the side and the corner from this viewport.
            ASSERT_EQ(viewport, c.viewport);

            const GLint side = viewport[2];
            const AmberArea drawn = amberArea();
            const auto felt = surface();
            // The coverage is a share of the whole viewport, as start sets wholeViewport, so times
            // the side squared it gives pixels: a square in a view of 128 covers 0.25 * 16384 =
            // 4096, which is 64 * 64. Rounding removes what the division left behind.
            EXPECT_EQ(std::lround(felt.coverage * side * side), drawn.count)
                << "felt and drawn pixels differ";
            if (side < 100) continue; // too few pixels for the shape's form
            EXPECT_NEAR(felt.coverage,
                        std::string(shape) == "circle" ? kSphereCoverage : kSquareCoverage,
                        kCoverageTolerance);
            // Measured against the viewport's middle, not the window's: with the odd margin that
            // is 77 + 50 = 127, where the window's would be 127.5.
            EXPECT_NEAR(drawn.centreX, viewport[0] + side / 2.0, 0.01);
            EXPECT_NEAR(drawn.centreY, viewport[1] + side / 2.0, 0.01);
            EXPECT_EQ(drawn.right - drawn.left, drawn.top - drawn.bottom) << "not round";
            // Both edges are inclusive, hence the 1: in a view of 100, columns 25 to 74 make 50,
            // half the side. One pixel either way is left for how the edge falls on the grid.
            EXPECT_NEAR(drawn.right - drawn.left + 1, side / 2.0, 1.0);
        }
    }
}

// The journal writes a call with a result as "name arguments = result".
std::string resultOf(const std::string &line) {
    // Searches from the end and skips the three characters of the separator, so "hdGetError =
    // HD_SUCCESS" gives "HD_SUCCESS". A line without a result gives an empty string.
    const auto at = line.rfind(" = ");
    return at == std::string::npos ? std::string() : line.substr(at + 3);
}

TEST_F(XYSceneTest, StartJournalsTheDeviceContextWorkspaceAndReportsInOrder) {
    ASSERT_TRUE(start());
    const auto lines = journal();
    // Fatal, because the lines at 0 and 2 are read next and a shorter journal would not have them.
    ASSERT_EQ(lines.size(), 11u) << ::testing::PrintToString(lines);
    // The handles are taken from the journal itself. What the test fixes is that the device
    // returned first is the one the context is created on, and that this context is then made
    // current.
    const std::string device = resultOf(lines[0]);
    const std::string context = resultOf(lines[2]);
    EXPECT_NE(scene.shapeId, 0u);
    EXPECT_THAT(
        lines,
        ElementsAre("hdInitDevice HD_DEFAULT_DEVICE = " + device, "hdGetError = HD_SUCCESS",
                    "hlCreateContext " + device + " = " + context, "hlMakeCurrent " + context,
                    "hlGenShapes 1 = " + std::to_string(scene.shapeId),
                    "hlMatrixMode HL_TOUCHWORKSPACE", "hlLoadIdentity", "hlOrtho -1 1 -1 1 -1 1",
                    "hlAddEventCallback HL_EVENT_TOUCH HL_OBJECT_ANY HL_CLIENT_THREAD",
                    "hlAddEventCallback HL_EVENT_UNTOUCH HL_OBJECT_ANY HL_CLIENT_THREAD",
                    "hlAddEventCallback HL_EVENT_MOTION HL_OBJECT_ANY HL_CLIENT_THREAD"));
}

TEST_F(XYSceneTest, AFrameSpecifiesTheShapeOnceInsideOneHapticFrame) {
    const std::string path = pathInTemp("still.path");
    // The unnamed stream is closed at the end of this statement, so the whole path is on disk
    // before start opens the device.
    std::ofstream(path) << "0 0 0 0.9\n"; // held above the shape: no event to deliver
    simhaptics::Settings settings;
    settings.pathFile = path;
    ASSERT_TRUE(start(settings));
    // Start has written its own lines already; their number tells where the frame's begin.
    const std::size_t before = journal().size();
    frame();
    const auto lines = journal();
    const std::vector<std::string> frameLines(lines.begin() + static_cast<long>(before),
                                              lines.end());
    const std::string shape = std::to_string(scene.shapeId);
    // The match is exact in number and order, so a second shape or haptic frame would fail. Of the
    // surface line only the beginning is fixed.
    EXPECT_THAT(frameLines,
                ElementsAre("hlBeginFrame", "hlBeginShape HL_SHAPE_DEPTH_BUFFER " + shape,
                            "hlEndShape", StartsWith("surface " + shape + " "), "hlEndFrame",
                            "hlCheckEvents"));
}

TEST_F(XYSceneTest, WithoutADeviceStartFailsSilentlyAndInstallsNothing) {
    simhaptics::Settings absent;
    absent.deviceAbsent = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool started = start(absent);
    // Both captures end before the first expectation, so that a failure's own text is printed and
    // not swallowed.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(started);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_THAT(err, IsEmpty());
    EXPECT_EQ(scene.shapeId, 0u);
    // Only contexts and event callbacks are ruled out; other calls, such as the attempt to open
    // the device, may stand in the journal.
    for (const std::string &line : journal()) {
        EXPECT_THAT(line, ::testing::Not(StartsWith("hlAddEventCallback")));
        EXPECT_THAT(line, ::testing::Not(StartsWith("hlCreateContext")));
    }

    const HLdouble centre[3] = {0, 0, 0};
    // Gives checkEvents something it could deliver: had a callback been installed, these events
    // could reach the sink or set touched.
    simhaptics::queueEvent(HL_EVENT_TOUCH, 1, centre);
    simhaptics::queueEvent(HL_EVENT_MOTION, 1, centre);
    EXPECT_EQ(scene.checkEvents(), 0);
    EXPECT_THAT(reports, IsEmpty());
    EXPECT_FALSE(scene.touched);
}

TEST_F(XYSceneTest, DestroyingAScenePlainOrStartedMakesNoToolkitCall) {
    // The test makes its own scenes, since the fixture's member cannot be destroyed in the middle
    // of a test. It therefore repeats the part of start it needs, with the trace under the name
    // that journal() reads.
    auto started = std::make_unique<XYScene>(RecordingSink::record);
    simhaptics::Settings settings;
    settings.traceFile = pathInTemp("journal");
    settings.frameClockSteps = 1;
    simhaptics::useSettings(settings);
    ASSERT_TRUE(started->initHaptics());
    started->initGraphics();
    auto plain = std::make_unique<XYScene>(RecordingSink::record);

    const auto before = journal();
    // Two empty journals would also be equal, so this makes sure that calls are being recorded at
    // all.
    ASSERT_FALSE(before.empty());
    // Both scenes go while the simulator still runs, as TearDown shuts it down later, so a call
    // from either destructor would show in the journal.
    plain.reset();
    started.reset();
    EXPECT_EQ(journal(), before);
}

} // namespace
} // namespace palpix::test
