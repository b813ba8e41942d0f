// A capture that reuses what it can (the last surface's depths, a recycled height map,
// rows it need not convert again) makes exactly the surface a fresh capture makes of
// the same drawing, keeps the revision while the drawing stays and takes a new one when
// it changes; and once running, haptic frames allocate nothing on the client thread.
#include "DeviceTest.h"
#include "TestWindow.h"

#include "AllocationCounter.h"
#include "capture/Matrix4.h"
#include "capture/SurfaceCapture.h"

#include <GL/gl.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

// The renderer allocates inside a depth read by design (it finishes the drawing for it);
// the toolkit's reads come through here, which leaves that out of any count, so that
// what is counted is the toolkit's own.
extern "C" void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, void *pixels) {
    using Read = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *);
    static const Read driver = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "glReadPixels"));
    palpix::test::AllocationCounter::Uncounted inDriver;
    driver(x, y, width, height, format, type, pixels);
}

namespace simhaptics::test {
namespace {

constexpr HLuint kShape = 1;
constexpr HLuint kOtherShape = 2;

void drawRaisedSphere() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(0.1f, 0.0f, 0.2f);
    drawSphere();
    glPopMatrix();
}

void drawSmallerView() {
    glViewport(0, 0, kWindowSize / 2, kWindowSize);
    drawSphere();
}

bool sameBits(const std::vector<float> &a, const std::vector<float> &b) {
    // memcmp must not be given an empty vector's data, which may be null.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

DepthSurface none(HLuint shape) {
    return DepthSurface(shape, 0, 0, DepthSurface::ViewToGrid{}, {});
}

// The heights as the float read of the depth buffer gives them, unprojected pixel by
// pixel in double through the current matrices: what every capture made before the
// integer read, and what is felt must stay.
std::vector<float> heightsFromFloatDepths() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    Matrix4 projection{}, modelView{}, unproject{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    EXPECT_TRUE(invert(multiply(projection, modelView), &unproject));
    std::vector<float> depth(static_cast<std::size_t>(width) * height, 1.0f);
    glReadPixels(viewport[0], viewport[1], width, height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 depth.data());
    const Matrix4 &u = unproject;
    std::vector<float> heights(depth.size(), std::numeric_limits<float>::quiet_NaN());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * width + column;
            if (!(depth[at] < 1.0f)) continue;
            const double ndcX = (column + 0.5) * (2.0 / width) - 1.0;
            const double ndcY = (row + 0.5) * (2.0 / height) - 1.0;
            const double ndcZ = 2.0 * depth[at] - 1.0;
            const double z = u[2] * ndcX + u[10] * ndcZ + (u[6] * ndcY + u[14]);
            const double w = u[3] * ndcX + u[11] * ndcZ + (u[7] * ndcY + u[15]);
            heights[at] = static_cast<float>(z / w);
        }
    return heights;
}

void noView() {}
void tiltView() { glRotatef(30.0f, 1.0f, 0.0f, 0.0f); }
void raiseView() { glTranslatef(0.0f, 0.0f, 0.25f); }

class SurfaceReuseTest : public DeviceTest {};

TEST_F(SurfaceReuseTest, HeightsAreThoseOfTheDepthReadAsFloats) {
    const struct {
        const char *name;
        void (*view)(); // the model-view the shape is drawn and captured under
        void (*draw)();
    } cases[] = {
        {"sphere: z from the depth alone", noView, drawSphere},
        {"square at z = 0: zero heights", noView, drawSquare},
        {"sphere under a moved view: an offset on z", raiseView, drawSphere},
        {"square under a tilted view: z from depth and y", tiltView, drawSquare},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearWindow();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        c.view();
        c.draw();
        SurfaceCapture capture;
        const DepthSurface surface = capture.capture(kShape, nullptr, none(kShape));
        EXPECT_TRUE(sameBits(surface.heightMap(), heightsFromFloatDepths()));
        EXPECT_GT(surface.coverage(), 0);
        glPopMatrix();
    }
}

TEST_F(SurfaceReuseTest, PixelsOfTheViewportOutsideTheWindowAreUncovered) {
    // The window leaves a read of them unwritten, where a capture's buffer still holds
    // the depths of its last read: the full window's sphere, captured just before.
    const struct {
        const char *name;
        GLint x, y; // the viewport's lower left corner [px]; it is as large as the window
    } viewports[] = {
        {"past the right and top edges", kWindowSize / 2, kWindowSize / 2},
        {"past the left and bottom edges", -kWindowSize / 2, -kWindowSize / 2},
        {"past the right edge only", kWindowSize / 4, 0},
    };
    SurfaceCapture capture;
    for (const auto &v : viewports) {
        SCOPED_TRACE(v.name);
        clearWindow();
        drawSphere();
        capture.capture(kShape, nullptr, none(kShape));
        clearWindow();
        glViewport(v.x, v.y, kWindowSize, kWindowSize);
        drawSphere();
        const DepthSurface surface = capture.capture(kShape, nullptr, none(kShape));
        EXPECT_TRUE(sameBits(surface.heightMap(), heightsFromFloatDepths()));
        EXPECT_GT(surface.coverage(), 0);
        glViewport(0, 0, kWindowSize, kWindowSize);
    }
}

TEST_F(SurfaceReuseTest, ReusedCapturesMakeWhatAFreshOneMakes) {
    // Each step draws and captures with the last surface as `previous` and the one before
    // it as the room, as the toolkit's two maps per shape take turns.
    const struct {
        const char *name;
        void (*draw)();
        HLuint roomShape;  // whose older surface is the room
        bool sameAsBefore; // the drawing of the step before
    } steps[] = {
        {"first sphere", drawSphere, kShape, false},
        {"the same sphere", drawSphere, kShape, true},
        {"the same sphere again: the room holds it", drawSphere, kShape, true},
        {"the square", drawSquare, kShape, false},
        {"the square again, over a sphere's map", drawSquare, kShape, true},
        {"the sphere moved", drawRaisedSphere, kShape, false},
        {"the same, in another shape's room", drawRaisedSphere, kOtherShape, true},
        {"a narrower viewport", drawSmallerView, kShape, false},
        {"back to the sphere", drawSphere, kShape, false},
    };
    SurfaceCapture reusing;
    std::unique_ptr<DepthSurface> last;
    std::unique_ptr<DepthSurface> beforeLast;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        clearWindow();
        step.draw();
        DepthSurface room =
            step.roomShape == kShape && beforeLast ? std::move(*beforeLast) : none(step.roomShape);
        if (step.roomShape == kOtherShape) {
            SurfaceCapture other;
            room = other.capture(kOtherShape, nullptr, none(kOtherShape));
        }
        DepthSurface reused = reusing.capture(kShape, last.get(), std::move(room));
        SurfaceCapture freshCapture;
        const DepthSurface fresh = freshCapture.capture(kShape, nullptr, none(kShape));
        glViewport(0, 0, kWindowSize, kWindowSize);

        EXPECT_TRUE(sameBits(reused.heightMap(), fresh.heightMap()));
        EXPECT_EQ(reused.columns(), fresh.columns());
        EXPECT_EQ(reused.coverage(), fresh.coverage());
        EXPECT_EQ(reused.zMin(), fresh.zMin());
        EXPECT_EQ(reused.zMax(), fresh.zMax());
        if (last) {
            EXPECT_EQ(reused.revision() == last->revision(), step.sameAsBefore);
        }
        beforeLast = std::move(last);
        last = std::make_unique<DepthSurface>(std::move(reused));
    }
}

ViewBox boxOf(double xMin, double xMax, double yMin, double yMax) {
    ViewBox box;
    box.include(Vec3{xMin, yMin, 0});
    box.include(Vec3{xMax, yMax, 0});
    return box;
}

TEST_F(SurfaceReuseTest, ARegionHoldsTheHeightsTheWholeViewportHasThere) {
    constexpr int kMargin = SurfaceCapture::kMargin;
    constexpr int kCentre = kWindowSize / 2;
    const struct {
        const char *name;
        ViewBox cover;
        DepthSurface::Region region; // read
    } cases[] = {
        {"a point at the middle",
         boxOf(0, 0, 0, 0),
         {kCentre - kMargin, kCentre - kMargin, 2 * kMargin + 1, 2 * kMargin + 1}},
        {"a box over the sphere's flank",
         boxOf(0.2, 0.3, -0.1, 0.1),
         {120 - kMargin, 90 - kMargin, 11 + 2 * kMargin, 21 + 2 * kMargin}},
        {"a box past the right edge",
         boxOf(0.9, 1.5, 0, 0),
         {190 - kMargin, kCentre - kMargin, kWindowSize - 190 + kMargin, 2 * kMargin + 1}},
        {"a box off the viewport", boxOf(2, 3, 2, 3), {kWindowSize, kWindowSize, 0, 0}},
    };
    clearWindow();
    drawSphere();
    SurfaceCapture wholeCapture;
    const DepthSurface whole = wholeCapture.capture(kShape, nullptr, none(kShape));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceCapture capture;
        const DepthSurface part = capture.capture(kShape, nullptr, none(kShape), &c.cover);
        EXPECT_EQ(part.region(), c.region);
        EXPECT_EQ(part.columns(), kWindowSize);
        EXPECT_EQ(part.rows(), kWindowSize);
        std::vector<float> expected;
        std::size_t covered = 0;
        for (int row = c.region.row; row < c.region.row + c.region.rows; ++row)
            for (int column = c.region.column; column < c.region.column + c.region.columns;
                 ++column) {
                expected.push_back(
                    whole.heightMap()[static_cast<std::size_t>(row) * kWindowSize + column]);
                covered += !std::isnan(expected.back());
            }
        EXPECT_TRUE(sameBits(part.heightMap(), expected));
        EXPECT_EQ(part.coverage(),
                  c.region.pixels() > 0
                      ? static_cast<double>(covered) / static_cast<double>(c.region.pixels())
                      : 0);
    }
}

TEST_F(SurfaceReuseTest, ARegionThatMovesKeepsTheRevisionWhileWhatBothReadIsTheSame) {
    const struct {
        const char *name;
        void (*draw)();
        ViewBox cover;
        bool sameAsBefore;
    } steps[] = {
        {"the sphere's middle", drawSphere, boxOf(0, 0.1, 0, 0), false},
        {"moved right, overlapping", drawSphere, boxOf(0.1, 0.2, 0, 0), true},
        {"moved up, overlapping", drawSphere, boxOf(0.1, 0.2, 0.1, 0.1), true},
        {"the same region", drawSphere, boxOf(0.1, 0.2, 0.1, 0.1), true},
        {"the square there instead", drawSquare, boxOf(0.1, 0.2, 0.1, 0.1), false},
        {"the square, far off: nothing read twice", drawSquare, boxOf(-0.8, -0.8, -0.8, -0.8),
         false},
    };
    SurfaceCapture capture;
    std::unique_ptr<DepthSurface> last;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        clearWindow();
        step.draw();
        DepthSurface made = capture.capture(kShape, last.get(), none(kShape), &step.cover);
        if (last) {
            EXPECT_EQ(made.revision() == last->revision(), step.sameAsBefore);
        }
        last = std::make_unique<DepthSurface>(std::move(made));
    }
}

TEST_F(SurfaceReuseTest, RunningFramesAllocateNothingOnTheClientThread) {
    using palpix::test::AllocationCounter;
    if (!AllocationCounter::available()) GTEST_SKIP() << "allocations cannot be counted here";
    constexpr int kWarmUpFrames = 4; // until both maps and the sets have their room
    constexpr int kCountedFrames = 12;
    Settings settings;
    settings.frameClockSteps = 1; // the steps run here too, at hlBeginFrame
    settings.pathFile = writeFile("away.path", "0 0.9 0.9 0.9\n"); // never touches: no callbacks
    ASSERT_TRUE(open(settings));
    // Shapes that change and shapes that stay: recaptured rows and kept ones. Nothing is
    // asked of the X server either, whose replies come in memory allocated for them: the
    // drawable's size is asked once, the viewport staying as it is.
    void (*const draws[])() = {drawSphere, drawSphere, drawSquare, drawRaisedSphere};
    long allocations = 0;
    for (int i = 0; i < kWarmUpFrames + kCountedFrames; ++i) {
        AllocationCounter counter;
        hlBeginFrame();
        {
            AllocationCounter::Uncounted drawing; // the renderer's own
            clearWindow();
        }
        hlBeginShape(HL_SHAPE_DEPTH_BUFFER, shape);
        {
            AllocationCounter::Uncounted drawing;
            draws[i % 4]();
        }
        hlEndShape();
        hlEndFrame();
        hlCheckEvents();
        if (i >= kWarmUpFrames) allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0);
}

} // namespace
} // namespace simhaptics::test
