// Depth-buffer shapes on a real window: what hlEndShape takes as the surface, through
// the current projection and model-view, and for which frames a shape is touchable.
#include "DeviceTest.h"
#include "TestWindow.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <gmock/gmock.h>

#include <cmath>

namespace simhaptics::test {
namespace {

constexpr int kFrameSteps = 1;
constexpr double kCoverageTolerance = 0.005; // pixel edges at 200 x 200
constexpr double kPeakTolerance = 0.005;     // the sphere's facets and pixel centres
constexpr double kFlatTolerance = 1e-5;      // the depth buffer's resolution

// The whole viewport read, so that what is measured is the whole drawing.
Settings frameClock() {
    Settings settings;
    settings.frameClockSteps = kFrameSteps;
    settings.wholeViewport = true;
    return settings;
}

void drawRaisedSquare() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 0.25f);
    drawSquare();
    glPopMatrix();
}

void drawSquareWideView() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    drawSquare();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Nearer the viewer first, then the sphere behind it: GL_LEQUAL keeps the front.
void drawSquareOverSphere() {
    drawRaisedSquare();
    drawSphere();
}

class SurfaceCaptureTest : public DeviceTest {};

TEST_F(SurfaceCaptureTest, TheFrontSurfaceOfWhatWasDrawnInViewCoordinates) {
    const struct {
        const char *name;
        void (*draw)();
        double coverage; // of the viewport
        double zMin, zMinTolerance;
        double zMax, zMaxTolerance;
    } cases[] = {
        {"sphere r = 0.5", drawSphere, M_PI / 16, 0.0, 0.1, 0.5, kPeakTolerance},
        {"1 x 1 square", drawSquare, 0.25, 0.0, kFlatTolerance, 0.0, kFlatTolerance},
        {"square moved by the model-view", drawRaisedSquare, 0.25, 0.25, kFlatTolerance, 0.25,
         kFlatTolerance},
        {"square under a wider projection", drawSquareWideView, 1.0 / 16, 0.0, kFlatTolerance, 0.0,
         kFlatTolerance},
        {"square in front of the sphere's top", drawSquareOverSphere, 0.25, 0.25, kFlatTolerance,
         0.5, kPeakTolerance},
    };
    ASSERT_TRUE(open(frameClock()));
    // The client's pixel-store settings neither spoil the read-back nor change.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, kWindowSize + 13);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frame(c.draw);
        SurfaceInfo info;
        ASSERT_TRUE(lastSurface(shape, &info));
        EXPECT_EQ(info.shape, shape);
        EXPECT_NEAR(info.coverage, c.coverage, kCoverageTolerance);
        EXPECT_NEAR(info.zMin, c.zMin, c.zMinTolerance);
        EXPECT_GE(info.zMin, c.zMin - kFlatTolerance);
        EXPECT_NEAR(info.zMax, c.zMax, c.zMaxTolerance);
    }
    GLint alignment = 0, rowLength = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(rowLength, kWindowSize + 13);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

TEST_F(SurfaceCaptureTest, AShapeIsTouchableOnlyFromTheFrameThatSpecifiedIt) {
    ASSERT_TRUE(open(frameClock()));
    const HLuint second = hlGenShapes(1);
    ASSERT_NE(second, shape);
    SurfaceInfo info;
    EXPECT_FALSE(lastSurface(shape, &info)) << "never specified";

    hlBeginFrame();
    clearWindow();
    hlBeginShape(HL_SHAPE_DEPTH_BUFFER, shape);
    drawSphere();
    hlEndShape();
    clearWindow();
    hlBeginShape(HL_SHAPE_DEPTH_BUFFER, second);
    drawSquare();
    hlEndShape();
    hlEndFrame();
    ASSERT_TRUE(lastSurface(shape, &info));
    EXPECT_NEAR(info.coverage, M_PI / 16, kCoverageTolerance);
    ASSERT_TRUE(lastSurface(second, &info));
    EXPECT_NEAR(info.coverage, 0.25, kCoverageTolerance);

    frame(drawSquare, second);
    EXPECT_FALSE(lastSurface(shape, &info)) << "not in the last frame";
    EXPECT_TRUE(lastSurface(second, &info));
    frame(nullptr);
    EXPECT_FALSE(lastSurface(second, &info));
}

TEST_F(SurfaceCaptureTest, AWindowLargerThanTheGLRendersGivesNoSurfaceToTouch) {
    // The renderer allocates no buffers for it: its depth reads give the near plane
    // everywhere, a wall across the front if taken for a drawing.
    constexpr int kBeyond = 20000; // [px] past llvmpipe's 16384
    constexpr int kFrames = 4;     // the stylus passes the near plane in the second
    // From the workspace's front (z 1, the near plane) in through the sphere.
    Settings settings = onPath("0 0 0 1\n100 0 0 -0.3\n", kFrameSteps * 10);
    settings.traceFile = pathInTemp("journal");
    ASSERT_TRUE(open(settings));
    const int window = glutGetWindow();
    glutInitWindowSize(kBeyond, kBeyond);
    const int huge = glutCreateWindow("beyond the GL");
    glutDisplayFunc([] {});
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    if (most[0] >= kBeyond) {
        glutDestroyWindow(huge);
        glutSetWindow(window);
        GTEST_SKIP() << "this GL renders " << most[0] << " pixels wide";
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    for (int i = 0; i < kFrames; ++i) frame(drawSphere);
    SurfaceInfo info;
    ASSERT_TRUE(lastSurface(shape, &info));
    EXPECT_EQ(info.columns * info.rows, 0);
    EXPECT_EQ(info.coverage, 0);
    glutDestroyWindow(huge);
    glutSetWindow(window);
    shutdown();

    EXPECT_TRUE(contactCalls().empty()) << "a touch on what was never drawn";
    const std::vector<std::string> lines = linesOf(readFile(settings.traceFile));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) { return line.rfind("surface ", 0) == 0; }),
              kFrames);
    EXPECT_THAT(lines, ::testing::Contains(
                           "surface 1 refused: a drawable of 20000 x 20000 pixels, larger than "
                           "the GL renders: " +
                           std::to_string(most[0]) + " x " + std::to_string(most[1])));
}

TEST_F(SurfaceCaptureTest, AReshapeOfTheWindowIsSeenAtTheNextCapture) {
    constexpr int kBeyond = 20000; // [px] past llvmpipe's 16384
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    if (most[0] >= kBeyond) GTEST_SKIP() << "this GL renders " << most[0] << " pixels wide";
    ASSERT_TRUE(open(frameClock()));
    // As a client's reshape callback does: the window's new size, and the viewport on it.
    const auto reshape = [](int size) {
        glutReshapeWindow(size, size);
        glutMainLoopEvent();
        glViewport(0, 0, size, size);
    };
    const struct {
        const char *name;
        int size; // [px] of the window
        bool surface;
    } steps[] = {
        {"as opened", kWindowSize, true},
        {"larger than the GL renders", kBeyond, false},
        {"back to its size", kWindowSize, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        reshape(step.size);
        frame(drawSphere);
        SurfaceInfo info;
        ASSERT_TRUE(lastSurface(shape, &info));
        EXPECT_EQ(info.columns * info.rows > 0, step.surface);
        EXPECT_EQ(info.coverage > 0, step.surface);
    }
}

} // namespace
} // namespace simhaptics::test
