// The entry and the frame loop. Each frame takes the host's monitor only to look for
// a dispose request and at most one command, then runs the scene's frame without it.
// While the window is hidden GLUT draws no frame; the idle callback then looks for a
// dispose itself, and asks whether the window still exists, a few milliseconds apart. A
// window that the window manager marks minimised rests alike, mapped or not; one that is
// only covered by other windows goes on drawing.
#include "bridge/Driver.h"

#include "bridge/DesktopWindow.h"
#include "bridge/ExitHold.h"
#include "bridge/JavaGateway.h"
#include "bridge/Message.h"
#include "bridge/ProcessEnd.h"
#include "bridge/RenderableWindow.h"
#include "bridge/WindowSystem.h"
#include "scene/CreateScene.h"

#include <GL/glut.h>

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
bool firstFrameDrawn = false;         // the first frame has swapped its buffers

// While no frame is drawn, the idle callback looks for a dispose this often: well
// within 50 ms of the request, and the thread sleeps between looks.
constexpr auto kHiddenLookInterval = std::chrono::milliseconds(5);

constexpr int kDisposeExitStatus = -1; // a dispose ends the process like every failure
constexpr unsigned int kDisplayMode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGB;
constexpr char kWindowTitle[] = "Haptic Device Window";
constexpr char kStartedLine[] = "Haptic device successfully initialized";
constexpr char kFailedLine[] = "Failed to initialize haptic device";
constexpr char kDisposedLine[] = "Haptic device disposed";

// glutInit may rewrite its arguments, so they live in writable static storage.
char glutProgramName[] = "Haptics";
char *glutArgv[] = {glutProgramName, nullptr};
int glutArgc = 1;

void printLine(std::FILE *stream, const char *text) {
    std::fputs(text, stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The new scene is installed before the one a failed start left is deleted.
void replaceScene(std::unique_ptr<palpix::HapticScene> made) {
    palpix::HapticScene *const old = scene;
    scene = made.release();
    delete old;
}

// Only when no frame can still be using it: on the device thread's own way out.
void releaseScene() { replaceScene(nullptr); }

// The start-up handshake: the host waits on its monitor for initDone, then reads initFailed.
// Without a display there is no window to open, so the device is not opened either.
bool startHaptics() {
    enterHostMonitor();
    const bool started = displayOpens() && scene->initHaptics();
    if (!started) writeHostFlag(javaBindings.initFailedFieldID, true);
    printLine(stdout, started ? kStartedLine : kFailedLine);
    writeHostFlag(javaBindings.initDoneFieldID, true);
    notifyHost();
    exitHostMonitor();
    return started;
}

// Called with the monitor held; no scene operation runs and the buffers stay unswapped.
[[noreturn]] void endOnDispose() {
    writeHostFlag(javaBindings.disposeFieldID, false);
    sendReport("stop");
    notifyHost();
    exitHostMonitor();
    printLine(stderr, kDisposedLine);
    // The end that another thread has begun stands.
    pausePoint();
    std::exit(kDisposeExitStatus);
}

// The frame's one stay under the host's monitor. A dispose is looked at first, so a
// command pending with it is not taken. True when a command came into incomingMessage.
bool readHostRequests() {
    const JavaCallScope inJava;
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID)) endOnDispose();
    if (!firstFrameDrawn) sendReport("window.display"); // the first frame reports it
    const bool got = readHostFlag(javaBindings.messageReadyFieldID);
    if (got) readIncomingMessage(incomingMessage);
    exitHostMonitor();
    return got;
}

// A hidden window's look: a dispose only; a pending command waits for the next frame drawn.
void lookForDispose() {
    const JavaCallScope inJava;
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID)) endOnDispose();
    exitHostMonitor();
}

void displayCallback() {
    pausePoint();
    keepWindowSystemHandlers();
    if (!firstFrameDrawn) catchUpWithWindowSize();
    drawnSinceIdle = true;
    const bool got = readHostRequests();
    const int messageResult = got ? scene->processMessage(&incomingMessage) : 0;
    scene->beginHapticFrame();
    scene->preRender();
    scene->render(messageResult, lastEventResult);
    scene->endHapticFrame();
    lastEventResult = scene->checkEvents();
    glutSwapBuffers();
    // The first frame's drawing made the GL driver's code generator set up state of its own,
    // with exit handlers to tear it down: the hold goes before those too.
    if (!firstFrameDrawn) holdDeviceThreadBeforeLaterExitHandlers();
    firstFrameDrawn = true;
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
    const bool setAside = windowSetAside();
    if (!drawnSinceIdle && !setAside && firstFrameDrawn && windowViewable()) displayCallback();
    if (!drawnSinceIdle || setAside) {
        lookForDispose();
        checkWindowExists();
        std::this_thread::sleep_for(kHiddenLookInterval);
        pausePoint();
    }
    drawnSinceIdle = false;
    if (!setAside) glutPostRedisplay();
}

// GLUT and GL install exit handlers of their own as they start (they tear the window and
// the context down); the device thread's hold is installed again after each step that may,
// so that it runs before them.
void openWindow(jint width, jint height) {
    glutInit(&glutArgc, glutArgv);
    holdDeviceThreadBeforeLaterExitHandlers();
    glutInitDisplayMode(kDisplayMode);
    createRenderableWindow(kWindowTitle, width, height);
    watchWindowConnection();
    holdDeviceThreadBeforeLaterExitHandlers();
    introduceWindow();
    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutIdleFunc(idleCallback);
}

} // namespace

void startDriver(JNIEnv *env, jobject host, jint width, jint height, SceneFactory makeScene) {
    enterDeviceThread(releaseScene);
    offerExitHold(env);
    bindJava(env, host);
    replaceScene(makeScene());
    if (!startHaptics()) {
        closeDisplayCheck();
        sendReport("stop");
        leaveDeviceThread();
        return;
    }
    endOnWindowSystemFailure();
    openWindow(width, height);
    closeDisplayCheck();
    scene->initGraphics();
    holdDeviceThreadBeforeLaterExitHandlers();
    glutMainLoop();
}

extern "C" JNIEXPORT void JNICALL PALPIX_JNI_INIT(JNIEnv *env, jobject host, jint width,
                                                  jint height) {
    startDriver(env, host, width, height, palpix::createScene);
}
