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
//
// The session's state is one Session (bridge/Session.h), the process's one Process
// (bridge/Process.h); where the two kinds of host differ, the bound HostPolicy says how.
#include "bridge/Driver.h"

#include "bridge/CanvasWindow.h"
#include "bridge/ConsoleLine.h"
#include "bridge/DesktopWindow.h"
#include "bridge/ExitHold.h"
#include "bridge/JavaGateway.h"
#include "bridge/Message.h"
#include "bridge/Process.h"
#include "bridge/ProcessEnd.h"
#include "bridge/RenderableWindow.h"
#include "bridge/Session.h"
#include "bridge/WindowSystem.h"
#include "palpix/Words.h"
#include "scene/CreateScene.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>

namespace {

// The one session. Its scene is the only thing that outlives a session: a failed start's
// scene is deleted once the next start has installed its own.
Session session;

constexpr GlutStart &glut = process.glut;

// While no frame is drawn, the idle callback looks for a dispose this often: well
// within 50 ms of the request, and the thread sleeps between looks.
constexpr auto kHiddenLookInterval = std::chrono::milliseconds(5);
// GLUT destroys a window in its next round of events; far more than that round takes.
constexpr auto kWindowDestroyLimit = std::chrono::seconds(1);

constexpr int kDisposeExitStatus = -1; // a dispose ends the process like every failure
constexpr unsigned int kDisplayMode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGB;
constexpr char kStartedLine[] = "Haptic device successfully initialized";
constexpr char kFailedLine[] = "Failed to initialize haptic device";
constexpr char kDisposedLine[] = "Haptic device disposed";
constexpr char kGlutProgramName[] = "Haptics";

// What a failed start tells a host that ends sessions, in failureCause.
using palpix::words::kStartBadDeviceSettings;
using palpix::words::kStartNoDevice;
using palpix::words::kStartNoDisplay;
using palpix::words::kStartWindowTooLarge;

Session &sessionOf(void *data) { return *static_cast<Session *>(data); }

// GLUT and GL install exit handlers of their own as they start (they tear the window and
// the context down); the device thread's hold is installed again after each step that may,
// so that it runs before them. Each step does so the first time in the process only, and
// is a pause point every time.
void holdAfterFirst(bool &done) {
    if (done) pausePoint();
    else holdDeviceThreadBeforeLaterExitHandlers();
    done = true;
}

// A new session starts as the library did when loaded, with the scene `made`. The new scene
// is installed before the one a failed start left is deleted.
void beginSession(std::unique_ptr<palpix::HapticScene> made) {
    palpix::HapticScene *const old = session.scene;
    session = Session{};
    session.scene = made.release();
    delete old;
}

// Only when no frame can still be using it: on the device thread's own way out.
void releaseScene(void *data) {
    Session &s = sessionOf(data);
    palpix::HapticScene *const scene = s.scene;
    s.scene = nullptr;
    delete scene;
}

// Why the window system refuses the session's window, or null when it makes it. Asked
// before the start takes the host's monitor: learning the GL's limit takes a moment.
const char *windowRefusal(Session &s, int width, int height) {
    if (!displayOpens(s.displayCheck)) return kStartNoDisplay;
    s.sizeLimit = windowSizeLimit(s.displayCheck, width, height);
    if (hostPolicy().refusesOversizeWindow && !s.sizeLimit.fits(width, height))
        return kStartWindowTooLarge;
    return nullptr;
}

// Called with the monitor held; `refusal` is the window system's, null when the device failed.
void reportStartFailure(const Session &s, const char *refusal) {
    writeHostFlag(javaBindings.initFailedFieldID, true);
    if (!hostPolicy().reportsStartFailure) return;
    if (refusal == kStartWindowTooLarge)
        writeOptionalHostInt(javaBindings.windowSizeLimitFieldID, s.sizeLimit.side());
    const bool notFound = s.scene->deviceFailure() == palpix::DeviceFailure::NotFound;
    const char *deviceCause = notFound ? kStartNoDevice : kStartBadDeviceSettings;
    writeHostText(javaBindings.failureCauseFieldID, refusal != nullptr ? refusal : deviceCause);
}

// The start-up handshake: the host waits on its monitor for initDone, then reads initFailed.
// A window the window system cannot make is not opened, so the device is not opened either.
bool startHaptics(Session &s, int width, int height) {
    const char *refusal = windowRefusal(s, width, height);
    enterHostMonitor();
    takeCanvasRequest(s.canvas);
    const bool started = refusal == nullptr && s.scene->initHaptics();
    if (!started) reportStartFailure(s, refusal);
    if (!readOptionalHostFlag(javaBindings.quietStartFieldID))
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
// sessions ends the session (as the listener's fault, when the host says so), any other
// the process. An end that came first stands.
void takeEndRequest(Session &s) {
    if (!hostPolicy().closeRequestEndsSession || !readHostFlag(javaBindings.closeRequestedFieldID))
        endOnDispose();
    if (s.endCause != nullptr) return;
    s.endCause = readOptionalHostFlag(javaBindings.listenerFailedFieldID) ? kStopListenerFailed
                                                                          : kStopClosed;
}

// "X Y WIDTH HEIGHT" [px], the window's inner area on the screen, for the first frame's
// report to a host that ends sessions; empty for one of the raw contract. It asks the X
// server, so it is read before the host's monitor is taken.
void describeShownWindow(const Session &s, char (&args)[kArgsSize]) {
    args[0] = '\0';
    WindowArea area;
    if (!hostPolicy().shownReportCarriesArea || !readWindowArea(s.desktop, area)) return;
    std::snprintf(args, sizeof args, "%d %d %d %d", area.x, area.y, area.width, area.height);
}

// The frame's one stay under the host's monitor. A dispose is looked at first, so a
// command pending with it is not taken. True when a command came into the session's message.
bool readHostRequests(Session &s) {
    char shownArgs[kArgsSize];
    if (!s.windowDisplaySent) describeShownWindow(s, shownArgs);
    const JavaCallScope inJava;
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID)) {
        takeEndRequest(s);
        exitHostMonitor();
        return false;
    }
    // The first frame's.
    if (!s.windowDisplaySent) sendReport(palpix::words::kReportWindowDisplay, shownArgs);
    s.windowDisplaySent = true;
    const bool got = readHostFlag(javaBindings.messageReadyFieldID);
    if (got) readIncomingMessage(s.incoming);
    exitHostMonitor();
    return got;
}

// A hidden window's look: a dispose only; a pending command waits for the next frame drawn.
void lookForDispose(Session &s) {
    const JavaCallScope inJava;
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID)) takeEndRequest(s);
    exitHostMonitor();
}

// Whether the session is to end; a failed call into Java ends it too, and so does the going of
// the canvas the window is in, as the window's close would.
bool sessionEnding(Session &s) {
    if (s.endCause == nullptr && javaCallFailed()) s.endCause = kStopListenerFailed;
    if (s.endCause == nullptr && canvasGone(s.canvas)) s.endCause = kStopWindowClosed;
    return s.endCause != nullptr;
}

void drawFrame(Session &s) {
    pausePoint();
    keepWindowSystemHandlers();
    if (!s.windowDisplaySent) catchUpWithWindowSize(); // each window's first frame
    s.drawnSinceIdle = true;
    const bool got = readHostRequests(s);
    if (sessionEnding(s)) return; // the session ends: no scene operation, no swap
    palpix::HapticScene &scene = *s.scene;
    const int messageResult = got ? scene.processMessage(&s.incoming) : 0;
    scene.beginHapticFrame();
    scene.preRender();
    scene.render(messageResult, s.lastEventResult);
    scene.endHapticFrame();
    s.lastEventResult = scene.checkEvents();
    glutSwapBuffers();
    // The first frame's drawing made the GL driver's code generator set up state of its own,
    // with exit handlers to tear it down: the hold goes before those too.
    holdAfterFirst(glut.firstFrameDrawn);
}

void displayCallback(void *data) { drawFrame(sessionOf(data)); }

// The scene fits its view to the size when it draws.
void reshapeCallback(int width, int height, void *data) {
    sessionOf(data).scene->resize(width, height);
}

// Frames run back to back. When the redisplay asked for last time brought no frame, the
// window is hidden (GLUT draws no hidden window) or covered: GLUT draws no window it
// thinks fully covered either, though the user's stylus still works in it, so a covered
// one gets its frame here, once GLUT has drawn the first (and given the scene its size).
// A hidden window, or one the window manager marks minimised, rests: look for a dispose
// and whether the window still exists, then sleep a while.
void idle(Session &s) {
    pausePoint();
    const bool setAside = windowSetAside(s.desktop) || canvasSetAside(s.canvas);
    if (!s.drawnSinceIdle && !setAside && s.windowDisplaySent && windowViewable(s.desktop))
        drawFrame(s);
    if (!s.drawnSinceIdle || setAside) {
        lookForDispose(s);
        checkWindowExists();
        std::this_thread::sleep_for(kHiddenLookInterval);
        pausePoint();
    }
    s.drawnSinceIdle = false;
    if (!setAside) glutPostRedisplay();
}

void idleCallback(void *data) { idle(sessionOf(data)); }

// GLUT calls it as the session's window goes, whoever destroys it: the window manager's
// close (GLUT destroys the window as the message comes) or the session's end.
void closeCallback(void *data) {
    Session &s = sessionOf(data);
    s.window = 0;
    if (s.endCause == nullptr) s.endCause = kStopWindowClosed;
}

// Once per process: GLUT keeps its state and its connection to the X server until the end.
void startGlut() {
    if (glut.initialised) return;
    static_assert(sizeof kGlutProgramName <= sizeof glut.programName);
    std::copy(std::begin(kGlutProgramName), std::end(kGlutProgramName), glut.programName);
    glut.argv[0] = glut.programName;
    glut.argc = 1;
    glutInit(&glut.argc, glut.argv);
    holdAfterFirst(glut.initialised);
}

void openWindow(Session &s, int width, int height) {
    startGlut();
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, hostPolicy().windowCloseEndsSession
                                                   ? GLUT_ACTION_CONTINUE_EXECUTION
                                                   : GLUT_ACTION_EXIT);
    glutInitDisplayMode(kDisplayMode);
    s.window = createRenderableWindow(palpix::words::kWindowTitle, width, height, s.sizeLimit);
    watchWindowConnection();
    holdAfterFirst(glut.firstWindowOpened);
    introduceWindow(s.desktop);
    if (inCanvas(s.canvas)) embedInCanvas(s.canvas);
    glutDisplayFuncUcall(displayCallback, &s);
    glutReshapeFuncUcall(reshapeCallback, &s);
    glutIdleFuncUcall(idleCallback, &s);
    if (hostPolicy().windowCloseEndsSession) glutCloseFuncUcall(closeCallback, &s);
}

// What glutMainLoop does, until the session is to end: GLUT's events and the frames they
// ask for, then the idle callback, which asks for the next.
void runSession(Session &s) {
    while (!sessionEnding(s)) {
        glutMainLoopEvent();
        if (!sessionEnding(s)) idle(s);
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

// A timer's: GLUT runs timers after a round's events and destroys the windows asked for at
// the end of that round, with no event read in between. A window manager's close read in
// that round has destroyed the window already; a destroy asked for before the round began
// would then free it a second time. GLUT's ids are never reused, so only `window` goes.
void destroyWindowCallback(int window, void *data) {
    if (sessionOf(data).window == window) glutDestroyWindow(window);
}

// The window goes once, whichever of the session's end and the window manager's close
// destroys it, and leaves the screen before the session's end is reported.
void destroyWindow(Session &s) {
    if (s.window != 0) glutTimerFuncUcall(0, destroyWindowCallback, s.window, &s);
    const auto giveUp = std::chrono::steady_clock::now() + kWindowDestroyLimit;
    while (s.window != 0 && std::chrono::steady_clock::now() < giveUp) glutMainLoopEvent();
    sendWindowDestroyed();
}

// The device goes while the window's GL context is still current, then the window; the
// listener hears "stop" last, once both are gone.
void endSession(Session &s) {
    settleEndWithHost();
    s.scene->releaseHaptics();
    forgetWindow(s.desktop);
    forgetCanvas(s.canvas);
    destroyWindow(s);
    releaseScene(&s);
    pausePoint(); // an exit begun meanwhile holds the thread before the stop's call into Java
    sendStop(s.endCause);
}

} // namespace

void startDriver(JNIEnv *env, jobject host, jint width, jint height, SceneFactory makeScene) {
    enterDeviceThread(releaseScene, &session);
    offerExitHold(env);
    bindJava(env, host);
    beginSession(makeScene());
    if (!startHaptics(session, width, height)) {
        closeDisplayCheck(session.displayCheck);
        sendStop(kStopStartFailed);
        leaveDeviceThread();
        return;
    }
    endOnWindowSystemFailure();
    openWindow(session, width, height);
    closeDisplayCheck(session.displayCheck);
    session.scene->initGraphics();
    holdAfterFirst(glut.firstGraphicsSet);
    if (!hostPolicy().returnsFromInit) glutMainLoop(); // does not return: the process ends in it
    runSession(session);
    endSession(session);
    leaveDeviceThread();
}

extern "C" JNIEXPORT void JNICALL PALPIX_JNI_INIT(JNIEnv *env, jobject host, jint width,
                                                  jint height) {
    startDriver(env, host, width, height, palpix::createScene);
}
