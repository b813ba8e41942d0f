// The pointer stylus through the toolkit calls on a real window, under the frame clock:
// injected pointer states drive it (touch, positions under the pointer, untouch past the
// edge), a pointer outside the window puts it at the workspace's edge, with no window
// under the GL context one line says so and the stylus holds still, and reading the
// pointer never touches Xlib's process-wide error handler.
#include "DeviceTest.h"
#include "TestWindow.h"

#include "shared/Vec3.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

std::atomic<int> errorHandlersSet{0}; // by anyone in the process, since the count began

} // namespace

// Counts who puts in a process-wide X error handler; the device's reads must not.
extern "C" __attribute__((visibility("default"))) XErrorHandler
XSetErrorHandler(XErrorHandler handler) {
    using Set = XErrorHandler (*)(XErrorHandler);
    static const Set xlib = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "XSetErrorHandler"));
    ++errorHandlersSet;
    return xlib(handler);
}

namespace simhaptics::test {
namespace {

constexpr int kFrameSteps = 10;              // [1 ms steps] per frame
constexpr double kPixel = 2.0 / kWindowSize; // [view units] a pixel, the view box over the window
constexpr double kWorkspaceLeft = -80.0 / 60.0; // [view units] -80 mm at 60 mm a view unit
constexpr double kFront = 1.0;                  // [view units] the workspace's front, z +60 mm

// The view point under the centre of pixel `column`, `row` (from the window's top-left).
double viewX(int column) { return (column + 0.5) * kPixel - 1.0; }
double viewY(int row) { return 1.0 - (row + 0.5) * kPixel; }

class PointerStylusTest : public DeviceTest {
protected:
    void openPointerStylus() {
        Settings settings;
        settings.frameClockSteps = kFrameSteps;
        settings.stylus = Settings::Stylus::Pointer;
        ASSERT_TRUE(open(settings));
    }

    // Frames of the sphere with the pointer at `column`, `row`, one frame each.
    void framesAt(int column, int row, bool pressed, int count) {
        for (int i = 0; i < count; ++i) {
            injectPointer(PointerState{column, row, kWindowSize, kWindowSize, pressed});
            frame(drawSphere);
        }
    }

    static Vec3 stylus() {
        HLdouble p[3] = {0, 0, 0};
        hlGetDoublev(HL_DEVICE_POSITION, p);
        return Vec3{p[0], p[1], p[2]};
    }
};

TEST_F(PointerStylusTest, PressOverTheSphereTouchesFollowsThePointerAndLeavesPastTheEdge) {
    openPointerStylus();
    constexpr int kRow = 90;          // y 0.095: off the centre
    constexpr int kStartColumn = 130; // x 0.305, over the sphere
    constexpr int kEndColumn = 180;   // x 0.805, past its edge
    framesAt(kStartColumn, kRow, false, 5);
    EXPECT_NEAR(stylus().z, kFront, 1e-9) << "hovering";
    EXPECT_TRUE(delivered.empty() || delivered.back().event == HL_EVENT_MOTION);
    // In at 100 mm/s: the surface there, z 0.385, lies 37 mm in from the front: 0.37 s.
    framesAt(kStartColumn, kRow, true, 45);
    const int dragStart = frames + 1;
    for (int column = kStartColumn + 1; column <= kEndColumn; ++column)
        framesAt(column, kRow, true, 1);
    const int dragEnd = frames;
    framesAt(kEndColumn, kRow, false, 60); // lifted back to the front

    const std::vector<std::size_t> contacts = contactCalls();
    ASSERT_EQ(contacts.size(), 2u);
    const Delivered &touch = delivered[contacts[0]];
    const Delivered &untouch = delivered[contacts[1]];
    EXPECT_EQ(touch.event, HL_EVENT_TOUCH);
    EXPECT_LT(touch.frame, dragStart);
    EXPECT_NEAR(touch.position[0], viewX(kStartColumn), 1e-9);
    EXPECT_NEAR(touch.position[1], viewY(kRow), 1e-9);
    const double surface =
        std::sqrt(0.25 - viewX(kStartColumn) * viewX(kStartColumn) - viewY(kRow) * viewY(kRow));
    EXPECT_NEAR(touch.position[2], surface, 0.01);
    EXPECT_EQ(untouch.event, HL_EVENT_UNTOUCH);
    // Dragged off the side while still pressed deep: free as it passes the rim.
    const double edge = std::sqrt(0.25 - viewY(kRow) * viewY(kRow));
    EXPECT_LE(untouch.frame, dragEnd);
    EXPECT_NEAR(untouch.position[0], edge, 2 * kPixel);

    // While touched, each frame's position lies on the pointer's way within that frame:
    // from the last frame's pixel to this one's, at the pointer's row.
    int dragMotions = 0;
    for (std::size_t i = contacts[0] + 1; i < contacts[1]; ++i) {
        const Delivered &d = delivered[i];
        if (d.frame < dragStart || d.frame > dragEnd) continue;
        ++dragMotions;
        const int column = kStartColumn + (d.frame - dragStart + 1);
        SCOPED_TRACE(::testing::Message() << "frame " << d.frame << ", column " << column);
        EXPECT_GT(d.position[0], viewX(column - 1));
        EXPECT_LE(d.position[0], viewX(column) + 1e-9);
        EXPECT_NEAR(d.position[1], viewY(kRow), 1e-9);
    }
    EXPECT_GT(dragMotions, 10);
}

TEST_F(PointerStylusTest, APointerOutsideTheWindowPutsTheStylusAtTheWorkspacesEdge) {
    openPointerStylus();
    framesAt(100, 150, false, 3);
    EXPECT_NEAR(stylus().x, viewX(100), 1e-9);
    EXPECT_NEAR(stylus().y, viewY(150), 1e-9);
    framesAt(-40, 150, false, 3); // left of the window
    EXPECT_NEAR(stylus().x, kWorkspaceLeft, 1e-9);
    EXPECT_NEAR(stylus().y, viewY(150), 1e-9);
    EXPECT_NEAR(stylus().z, kFront, 1e-9);
    framesAt(-40, kWindowSize + 5, false, 3); // and below it
    EXPECT_NEAR(stylus().x, kWorkspaceLeft, 1e-9);
    EXPECT_NEAR(stylus().y, -1.0, 1e-9); // -60 mm
}

TEST_F(PointerStylusTest, UnderTheRealTimeClockTheServoThreadFollowsThePointer) {
    Settings settings;
    settings.stylus = Settings::Stylus::Pointer; // a servo thread at 1 kHz
    ASSERT_TRUE(open(settings));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10); // hang guard
    Vec3 now;
    do {
        framesAt(150, 60, true, 1);
        now = stylus();
    } while (now.z > 0.5 && std::chrono::steady_clock::now() < deadline);
    EXPECT_NEAR(now.x, viewX(150), 1e-9);
    EXPECT_NEAR(now.y, viewY(60), 1e-9);
    EXPECT_LE(now.z, 0.5) << "pressed in";
}

// Makes nothing current: no GL context at all.
bool noContext(Display *display, GLXPbuffer *, GLXContext *) {
    return glXMakeCurrent(display, None, nullptr);
}

// Makes a context current on a pbuffer: a GL drawable that is no window.
bool pbufferContext(Display *display, GLXPbuffer *pbuffer, GLXContext *context) {
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs == nullptr || count == 0) return false;
    const int size[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    *pbuffer = glXCreatePbuffer(display, configs[0], size);
    *context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    return *pbuffer != None && *context != nullptr &&
           glXMakeContextCurrent(display, *pbuffer, *pbuffer, *context);
}

std::atomic<int> xErrors{0};

int countXError(Display *, XErrorEvent *) {
    ++xErrors;
    return 0;
}

bool windowContext(Display *, GLXPbuffer *, GLXContext *) { return true; }

TEST_F(PointerStylusTest, ReadingThePointerLeavesXlibsErrorHandlerAlone) {
    const struct {
        const char *name;
        bool (*makeCurrent)(Display *, GLXPbuffer *, GLXContext *);
    } cases[] = {{"the window's pointer, read each frame", windowContext},
                 {"a context on a pbuffer: each request fails", pbufferContext}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openPointerStylus();
        Display *display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        const GLXContext context = glXGetCurrentContext();
        GLXPbuffer pbuffer = None;
        GLXContext pbufferContext = nullptr;
        ::testing::internal::CaptureStderr();
        const bool made = c.makeCurrent(display, &pbuffer, &pbufferContext);
        const XErrorHandler before = XSetErrorHandler(countXError);
        xErrors = 0;
        errorHandlersSet = 0;
        for (int i = 0; i < 10; ++i) frame(nullptr);
        XSync(display, False); // any error of the frames' requests is in
        const int set = errorHandlersSet.load();
        XSetErrorHandler(before);
        ASSERT_TRUE(glXMakeCurrent(display, drawable, context));
        ::testing::internal::GetCapturedStderr();
        if (pbufferContext != nullptr) glXDestroyContext(display, pbufferContext);
        if (pbuffer != None) glXDestroyPbuffer(display, pbuffer);
        ASSERT_TRUE(made);

        EXPECT_EQ(set, 0) << "the handler was swapped";
        EXPECT_EQ(xErrors.load(), 0) << "an error of the reads reached the process's handler";
        shutdown();
    }
}

TEST_F(PointerStylusTest, WithoutAWindowOneLineSaysSoAndTheStylusHoldsStill) {
    const struct {
        const char *name;
        bool (*makeCurrent)(Display *, GLXPbuffer *, GLXContext *);
    } cases[] = {{"no GL context current", noContext}, {"a context on a pbuffer", pbufferContext}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openPointerStylus();
        Display *display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        const GLXContext context = glXGetCurrentContext();
        ASSERT_NE(display, nullptr);
        GLXPbuffer pbuffer = None;
        GLXContext pbufferContext = nullptr;

        ::testing::internal::CaptureStderr();
        const bool made = c.makeCurrent(display, &pbuffer, &pbufferContext);
        frame(nullptr);
        const Vec3 before = stylus();
        for (int i = 0; i < 20; ++i) frame(nullptr);
        const Vec3 held = stylus();
        ASSERT_TRUE(glXMakeCurrent(display, drawable, context));
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (pbufferContext != nullptr) glXDestroyContext(display, pbufferContext);
        if (pbuffer != None) glXDestroyPbuffer(display, pbuffer);
        ASSERT_TRUE(made);

        EXPECT_EQ(said, "palpix-sim: the pointer stylus finds no window under the current GL "
                        "context; the stylus holds still\n");
        EXPECT_EQ(held, before);
        EXPECT_EQ(before, (Vec3{0, 0, kFront})) << "over the centre, at the front";
        shutdown();
    }
}

} // namespace
} // namespace simhaptics::test
