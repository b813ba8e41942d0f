#include "TracedScene.h"

#include "ChildScenario.h"

#include "bridge/JavaGateway.h"
#include "scene/CreateScene.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace palpix::test {

namespace {

// All of it belongs to the host thread, the only one that runs scene operations.
int scenesMade = 0;
int requestedWidth = 0;  // [px] 0: no request
int requestedHeight = 0; // [px]
int closingFrame = 0;    // 0: the window stays open
int hidingFrame = 0;     // 0: the window stays shown
bool closingAtRelease = false;
std::atomic<unsigned long> latestWindow{0}; // written by the host thread, read by any
std::atomic<unsigned long> windowDrawn{0};  // written by the host thread, read by any

constexpr int kTraceLineSize = 256; // [bytes]

jclass threadClass() {
    JNIEnv *env = javaBindings.env;
    jclass local = env->FindClass("java/lang/Thread");
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// Thread.holdsLock(host): the driver must never hold the host's monitor in a scene call.
bool hostMonitorHeld() {
    static const jclass thread = threadClass();
    static const jmethodID holdsLock =
        javaBindings.env->GetStaticMethodID(thread, "holdsLock", "(Ljava/lang/Object;)Z");
    JNIEnv *env = javaBindings.env;
    const jboolean held = env->CallStaticBooleanMethod(thread, holdsLock, javaBindings.host);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        std::_Exit(EXIT_FAILURE);
    }
    return held == JNI_TRUE;
}

// The close request a window manager sends: WM_DELETE_WINDOW of the WM_PROTOCOLS.
void askWindowToClose() {
    Display *display = glXGetCurrentDisplay();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = glXGetCurrentDrawable();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

TracedScene::TracedScene() : real_(createScene()), number_(++scenesMade) { trace("created"); }

// Runs at exit too, when JNI calls are no longer welcome: no monitor check here.
TracedScene::~TracedScene() {
    std::printf("scene %d destroyed\n", number_);
    std::fflush(stdout);
}

std::unique_ptr<HapticScene> TracedScene::make() { return std::make_unique<TracedScene>(); }

void TracedScene::requestWindowSize(int width, int height) {
    requestedWidth = width;
    requestedHeight = height;
}

void TracedScene::closeWindowInFrame(int frame) { closingFrame = frame; }

void TracedScene::hideWindowInFrame(int frame) { hidingFrame = frame; }

void TracedScene::closeWindowAsHapticsRelease() { closingAtRelease = true; }

unsigned long TracedScene::drawnWindow() { return windowDrawn.load(); }

unsigned long TracedScene::sessionWindow() { return latestWindow.load(); }

void TracedScene::resize(int newWidth, int newHeight) {
    HapticScene::resize(newWidth, newHeight);
    real_->resize(newWidth, newHeight);
    trace("resize %d %d", newWidth, newHeight);
    if (newWidth == requestedWidth && newHeight == requestedHeight) resizedAsRequested_ = true;
}

bool TracedScene::initHaptics() {
    const bool started = real_->initHaptics();
    trace("initHaptics = %s", started ? "true" : "false");
    return started;
}

DeviceFailure TracedScene::deviceFailure() const { return real_->deviceFailure(); }

void TracedScene::releaseHaptics() {
    real_->releaseHaptics();
    trace("releaseHaptics window=%d", glutGetWindow());
    if (!closingAtRelease || glutGetWindow() == 0) return;
    askWindowToClose();
    XSync(glXGetCurrentDisplay(), False); // the close is read with the next events
}

void TracedScene::initGraphics() {
    real_->initGraphics();
    latestWindow.store(glXGetCurrentDrawable());
    // What the window was made with: double-buffered, with a depth buffer.
    trace("initGraphics double=%d depth=%d", glutGet(GLUT_WINDOW_DOUBLEBUFFER),
          glutGet(GLUT_WINDOW_DEPTH_SIZE) > 0);
}

int TracedScene::processMessage(const Message *message) {
    real_->processMessage(message);
    const int result = kMessageResultBase + message->ID;
    trace("processMessage %s \"%s\" %d = %d", message->command, message->args, message->ID, result);
    return result;
}

void TracedScene::beginHapticFrame() {
    ++frame_;
    real_->beginHapticFrame();
    trace("beginHapticFrame %d", frame_);
}

void TracedScene::endHapticFrame() {
    real_->endHapticFrame();
    trace("endHapticFrame");
}

void TracedScene::preRender() {
    real_->preRender();
    trace("preRender");
}

void TracedScene::render(int messageResult, int eventResult) {
    real_->render(messageResult, eventResult);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    trace("render %d %d viewport %d %d %d %d", messageResult, eventResult, viewport[0], viewport[1],
          viewport[2], viewport[3]);
    if (frame_ == 1 && requestedWidth > 0) glutReshapeWindow(requestedWidth, requestedHeight);
    if (resizedAsRequested_) letHostGo();
    if (frame_ == closingFrame) askWindowToClose();
    if (frame_ == hidingFrame) glutHideWindow();
    if (frame_ == 1) windowDrawn.store(glXGetCurrentDrawable()); // the window stays the same
}

int TracedScene::checkEvents() {
    real_->checkEvents();
    trace("checkEvents = %d", frame_);
    return frame_;
}

void TracedScene::trace(const char *format, ...) const {
    char line[kTraceLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::printf("scene %d %s%s\n", number_, line, hostMonitorHeld() ? " monitor=held" : "");
    std::fflush(stdout);
}

} // namespace palpix::test
