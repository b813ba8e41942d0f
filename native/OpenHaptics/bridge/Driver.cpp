// The entry and the frame loop. Each frame takes the host's monitor only to look for
// a dispose request and at most one command, then runs the scene's frame without it.
// While the window is hidden GLUT draws no frame; the idle callback then looks for a
// dispose itself, and asks whether the window still exists, a few milliseconds apart. A
// window that the window manager marks minimised rests alike, mapped or not; one that is
// only covered by other windows goes on drawing.
//
// A host of the raw contract runs GLUT's main loop until the process ends. A host that ends
// sessions (bridge/JavaGateway.h) has a session instead: its own window, whose events this
// loop pumps itself, until a close, the window's close button or a failed call into Java
// ends it; then the device and the window are released and init returns. GLUT is
// initialised once per process and its main loop never entered for a session: a GLUT that
// left its main loop is torn down, and is not initialised again for long.
#include "bridge/Driver.h"

#include "bridge/CanvasWindow.h"
#include "bridge/DesktopWindow.h"
#include "bridge/ExitHold.h"
#include "bridge/JavaGateway.h"
#include "bridge/Message.h"
#include "bridge/ProcessEnd.h"
#include "bridge/RenderableWindow.h"
#include "bridge/WindowSystem.h"
#include "scene/CreateScene.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Module state. All of it belongs to the device thread, the host thread that called init:
// GLUT runs the callbacks on that thread, inside the init call. Nothing here has a
// destructor, so an exit on another thread destroys nothing that a frame still uses.
palpix::HapticScene *scene = nullptr; // the one scene, owned; replaced by each init
Message incomingMessage{};            // the host's command; reused by every frame
std::int32_t lastEventResult = 0;     // the previous frame's checkEvents, for render
bool drawnSinceIdle = false;          // a frame ran since the last idle callback
bool windowDisplaySent = false;       // the session's first frame has reported it
// Once per process: GLUT is initialised, the first window opened, its graphics set up and
// its first frame drawn.
bool glutStarted = false;
bool firstWindowOpened = false;
bool firstGraphicsSet = false;
bool firstFrameDrawn = false;
// The session's window (GLUT's id, 0 once it is gone) and why the session is ending
// (null while it runs); a host of the raw contract never ends a session.
int sessionWindow = 0;
const char *sessionEndCause = nullptr;

// While no frame is drawn, the idle callback looks for a dispose this often: well
// within 50 ms of the request, and the thread sleeps between looks.
constexpr auto kHiddenLookInterval = std::chrono::milliseconds(5);

constexpr int kDisposeExitStatus = -1; // a dispose ends the process like every failure
constexpr unsigned int kDisplayMode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGB;
constexpr char kWindowTitle[] = "Haptic Device Window";
constexpr char kStartedLine[] = "Haptic device successfully initialized";
constexpr char kFailedLine[] = "Failed to initialize haptic device";
constexpr char kDisposedLine[] = "Haptic device disposed";

// What a failed start tells a host that ends sessions, in failureCause.
constexpr char kNoDisplayCause[] = "no-display";
constexpr char kNoDeviceCause[] = "no-device";
constexpr char kBadDeviceSettingsCause[] = "bad-device-settings";

// glutInit may rewrite its arguments, so they live in writable static storage.
char glutProgramName[] = "Haptics";
char *glutArgv[] = {glutProgramName, nullptr};
int glutArgc = 1;

void printLine(std::FILE *stream, const char *text) {
    std::fputs(text, stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// GLUT and GL install exit handlers of their own as they start (they tear the window and
// the context down); the device thread's hold is installed again after each step that may,
// so that it runs before them. Each step does so the first time in the process only, and
// is a pause point every time.
void holdAfterFirst(bool &done) {
    if (done) pausePoint();
    else holdDeviceThreadBeforeLaterExitHandlers();
    done = true;
}

// The new scene is installed before the one a failed start left is deleted.
void replaceScene(std::unique_ptr<palpix::HapticScene> made) {
    palpix::HapticScene *const old = scene;
    scene = made.release();
    delete old;
}

// Only when no frame can still be using it: on the device thread's own way out.
void releaseScene() { replaceScene(nullptr); }

const char *failureCause(bool displayOpened) {
    if (!displayOpened) return kNoDisplayCause;
    return scene->deviceFailure() == palpix::DeviceFailure::NotFound ? kNoDeviceCause
                                                                     : kBadDeviceSettingsCause;
}

// The start-up handshake: the host waits on its monitor for initDone, then reads initFailed.
// Without a display there is no window to open, so the device is not opened either.
bool startHaptics() {
    enterHostMonitor();
    takeCanvasRequest();
    const bool displayOpened = displayOpens();
    const bool started = displayOpened && scene->initHaptics();
    if (!started) {
        writeHostFlag(javaBindings.initFailedFieldID, true);
        if (hostEndsSessions())
            writeHostText(javaBindings.failureCauseFieldID, failureCause(displayOpened));
    }
    printLine(stdout, started ? kStartedLine : kFailedLine);
    writeHostFlag(javaBindings.initDoneFieldID, true);
    notifyHost();
    exitHostMonitor();
    return started;
}

// Called with the monitor held; no scene operation runs and the buffers stay unswapped.
[[noreturn]] void endOnDispose() {
    writeHostFlag(javaBindings.disposeFieldID, false);
    sendStop(kStopDisposed);
    notifyHost();
    exitHostMonitor();
    printLine(stderr, kDisposedLine);
    // The end that another thread has begun stands.
    pausePoint();
    std::exit(kDisposeExitStatus);
}

// Called with the monitor held, dispose found set: a close request of a host that ends
// sessions ends the session, any other the process.
void takeEndRequest() {
    if (!hostEndsSessions() || !readHostFlag(javaBindings.closeRequestedFieldID)) endOnDispose();
    if (sessionEndCause == nullptr) sessionEndCause = kStopClosed;
}

// The frame's one stay under the host's monitor. A dispose is looked at first, so a
// command pending with it is not taken. True when a command came into incomingMessage.
bool readHostRequests() {
    const JavaCallScope inJava;
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID)) {
        takeEndRequest();
        exitHostMonitor();
        return false;
    }
    if (!windowDisplaySent) sendReport("window.display"); // the first frame reports it
    windowDisplaySent = true;
    const bool got = readHostFlag(javaBindings.messageReadyFieldID);
    if (got) readIncomingMessage(incomingMessage);
    exitHostMonitor();
    return got;
}

// A hidden window's look: a dispose only; a pending command waits for the next frame drawn.
void lookForDispose() {
    const JavaCallScope inJava;
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID)) takeEndRequest();
    exitHostMonitor();
}

// Whether the session is to end; a failed call into Java ends it too, and so does the going of
// the canvas the window is in, as the window's close would.
bool sessionEnding() {
    if (sessionEndCause == nullptr && javaCallFailed()) sessionEndCause = kStopListenerFailed;
    if (sessionEndCause == nullptr && canvasGone()) sessionEndCause = kStopWindowClosed;
    return sessionEndCause != nullptr;
}

void displayCallback() {
    pausePoint();
    keepWindowSystemHandlers();
    if (!windowDisplaySent) catchUpWithWindowSize(); // each window's first frame
    drawnSinceIdle = true;
    const bool got = readHostRequests();
    if (sessionEnding()) return; // the session ends: no scene operation, no swap
    const int messageResult = got ? scene->processMessage(&incomingMessage) : 0;
    scene->beginHapticFrame();
    scene->preRender();
    scene->render(messageResult, lastEventResult);
    scene->endHapticFrame();
    lastEventResult = scene->checkEvents();
    glutSwapBuffers();
    // The first frame's drawing made the GL driver's code generator set up state of its own,
    // with exit handlers to tear it down: the hold goes before those too.
    holdAfterFirst(firstFrameDrawn);
}

// The scene fits its view to the size when it draws.
void reshapeCallback(int width, int height) { scene->resize(width, height); }

// Frames run back to back. When the redisplay asked for last time brought no frame, the
// window is hidden (GLUT draws no hidden window) or covered: GLUT draws no window it
// thinks fully covered either, though the user's stylus still works in it, so a covered
// one gets its frame here, once GLUT has drawn the first (and given the scene its size).
// A hidden window, or one the window manager marks minimised, rests: look for a dispose
// and whether the window still exists, then sleep a while.
void idleCallback() {
    pausePoint();
    const bool setAside = windowSetAside() || canvasSetAside();
    if (!drawnSinceIdle && !setAside && windowDisplaySent && windowViewable()) displayCallback();
    if (!drawnSinceIdle || setAside) {
        lookForDispose();
        checkWindowExists();
        std::this_thread::sleep_for(kHiddenLookInterval);
        pausePoint();
    }
    drawnSinceIdle = false;
    if (!setAside) glutPostRedisplay();
}

// GLUT calls it as the session's window goes: closed by the window manager (GLUT has
// destroyed it then) or destroyed at the session's end.
void closeCallback() {
    if (glutGetWindow() != sessionWindow) return;
    sessionWindow = 0;
    if (sessionEndCause == nullptr) sessionEndCause = kStopWindowClosed;
}

// Once per process: GLUT keeps its state and its connection to the X server until the end.
void startGlut() {
    if (glutStarted) return;
    glutInit(&glutArgc, glutArgv);
    holdAfterFirst(glutStarted);
}

void openWindow(jint width, jint height) {
    startGlut();
    // A closed window ends the session of a host that ends sessions, the process of any other.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE,
                  hostEndsSessions() ? GLUT_ACTION_CONTINUE_EXECUTION : GLUT_ACTION_EXIT);
    glutInitDisplayMode(kDisplayMode);
    sessionWindow = createRenderableWindow(kWindowTitle, width, height);
    watchWindowConnection();
    holdAfterFirst(firstWindowOpened);
    introduceWindow();
    if (inCanvas()) embedInCanvas();
    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutIdleFunc(idleCallback);
    if (hostEndsSessions()) glutCloseFunc(closeCallback);
}

// A new session starts as the library did when loaded.
void beginSession() {
    incomingMessage = Message{};
    lastEventResult = 0;
    drawnSinceIdle = false;
    windowDisplaySent = false;
    sessionEndCause = nullptr;
}

// What glutMainLoop does, until the session is to end: GLUT's events and the frames they
// ask for, then the idle callback, which asks for the next.
void runSession() {
    while (!sessionEnding()) {
        glutMainLoopEvent();
        if (!sessionEnding()) idleCallback();
    }
}

// The session's end has begun. A dispose that the host asked for before it is carried
// out; after it the host's dispose is refused (closeRequested is set).
void settleEndWithHost() {
    const JavaCallScope inJava;
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID) &&
        !readHostFlag(javaBindings.closeRequestedFieldID))
        endOnDispose();
    writeHostFlag(javaBindings.closeRequestedFieldID, true);
    exitHostMonitor();
}

// The device goes while the window's GL context is still current, then the window; the
// listener hears "stop" last, once both are gone.
void endSession() {
    settleEndWithHost();
    scene->releaseHaptics();
    forgetWindow();
    forgetCanvas();
    if (sessionWindow != 0) {
        glutDestroyWindow(sessionWindow);
        glutMainLoopEvent(); // GLUT carries a destroy out in its next round of events
        glutMainLoopEvent(); // whose look for events sends the destroy to the X server
    }
    releaseScene();
    pausePoint(); // an exit begun meanwhile holds the thread before the stop's call into Java
    sendStop(sessionEndCause);
}

} // namespace

void startDriver(JNIEnv *env, jobject host, jint width, jint height, SceneFactory makeScene) {
    enterDeviceThread(releaseScene);
    offerExitHold(env);
    bindJava(env, host);
    replaceScene(makeScene());
    beginSession();
    if (!startHaptics()) {
        closeDisplayCheck();
        sendStop(kStopStartFailed);
        leaveDeviceThread();
        return;
    }
    endOnWindowSystemFailure();
    openWindow(width, height);
    closeDisplayCheck();
    scene->initGraphics();
    holdAfterFirst(firstGraphicsSet);
    if (!hostEndsSessions()) glutMainLoop(); // does not return: the process ends in it
    runSession();
    endSession();
    leaveDeviceThread();
}

extern "C" JNIEXPORT void JNICALL PALPIX_JNI_INIT(JNIEnv *env, jobject host, jint width,
                                                  jint height) {
    startDriver(env, host, width, height, palpix::createScene);
}
