#include "scene/XYScene.h"

#include "palpix/Words.h"
#include "scene/SceneShapes.h"

#include <GL/glut.h>
#include <HD/hd.h>

#include <algorithm>
#include <cstring>

namespace palpix {

namespace {

// The box from -1 to 1 on every axis is both the graphics view volume and the
// haptic touch workspace, so what is seen is where it is felt.
constexpr double kViewLeft = -1.0;
constexpr double kViewRight = 1.0;
constexpr double kViewBottom = -1.0;
constexpr double kViewTop = 1.0;
constexpr double kViewNear = -1.0;
constexpr double kViewFar = 1.0;

// Equal as terminated texts, reading no further than the field holds.
template <std::size_t N> bool fieldEquals(const char (&field)[N], const char *text) {
    return std::strncmp(field, text, N) == 0;
}

// The largest square centred in the window: the view volume is a cube, so the shape keeps
// its proportions and stays centred at any window size, and what the toolkit reads from
// the depth buffer is this same square. A square window is all view. Before the first size
// is known the viewport stays as the window's context made it.
void fitViewport(int width, int height) {
    if (width <= 0 || height <= 0) return;
    const int side = std::min(width, height);
    glViewport((width - side) / 2, (height - side) / 2, side, side);
}

} // namespace

XYScene::XYScene(MessageSink messageSink) : sink(messageSink) {}

bool XYScene::initHaptics() {
    const HHD opened = hdInitDevice(HD_DEFAULT_DEVICE);
    openError = hdGetError().errorCode;
    if (openError != HD_SUCCESS) return false;

    device = opened;
    context = hlCreateContext(device);
    hlMakeCurrent(context);
    shapeId = hlGenShapes(1);

    hlMatrixMode(HL_TOUCHWORKSPACE);
    hlLoadIdentity();
    hlOrtho(kViewLeft, kViewRight, kViewBottom, kViewTop, kViewNear, kViewFar);

    // Last, so that no report can come before the scene is ready to be felt.
    hlAddEventCallback(HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD, touchCallback, this);
    hlAddEventCallback(HL_EVENT_UNTOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD, touchCallback, this);
    hlAddEventCallback(HL_EVENT_MOTION, HL_OBJECT_ANY, HL_CLIENT_THREAD, motionCallback, this);
    return true;
}

DeviceFailure XYScene::deviceFailure() const {
    if (openError == HD_SUCCESS) return DeviceFailure::None;
    return openError == HD_DEVICE_NOT_FOUND ? DeviceFailure::NotFound : DeviceFailure::BadSettings;
}

// In the reverse order of their making; the device's servo thread ends with it.
void XYScene::releaseHaptics() {
    if (context == nullptr) return;
    hlDeleteShapes(shapeId, 1);
    hlMakeCurrent(nullptr);
    hlDeleteContext(context);
    hdDisableDevice(device);
    context = nullptr;
    device = HD_INVALID_HANDLE;
}

void XYScene::initGraphics() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(kViewLeft, kViewRight, kViewBottom, kViewTop, kViewNear, kViewFar);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

int XYScene::processMessage(const Message *message) {
    if (fieldEquals(message->command, words::kCommandChange)) {
        if (fieldEquals(message->args, words::kShapeCircle)) {
            circleSelected = 1;
        } else if (fieldEquals(message->args, words::kShapeSquare)) {
            circleSelected = 0;
        }
    }
    return 0;
}

void XYScene::beginHapticFrame() { hlBeginFrame(); }

void XYScene::endHapticFrame() { hlEndFrame(); }

void XYScene::preRender() {}

void XYScene::render(int /*messageResult*/, int /*eventResult*/) {
    fitViewport(width, height);
    // Both buffers start empty, so the surface the toolkit reads back is this frame's shape alone.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(kAmberRed, kAmberGreen, kAmberBlue);
    hlBeginShape(HL_SHAPE_DEPTH_BUFFER, shapeId);
    if (circleSelected != 0) {
        drawSphere();
    } else {
        drawSquare();
    }
    hlEndShape();
}

int XYScene::checkEvents() {
    hlCheckEvents();
    return 0;
}

} // namespace palpix
