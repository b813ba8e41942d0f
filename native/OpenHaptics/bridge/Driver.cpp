// The entry and the frame loop. Each frame takes the host's monitor only to look for
// a dispose request and at most one command, then runs the scene's frame without it.
#include "bridge/Driver.h"

#include "bridge/JavaGateway.h"
#include "bridge/Message.h"
#include "scene/XYScene.h"

#include <GL/glut.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Module state. All of it belongs to the host thread that called init: GLUT runs the
// callbacks on that thread, inside the init call. The scene's destructor runs at exit.
std::unique_ptr<palpix::HapticScene> scene; // the one scene; replaced by each init
Message incomingMessage{};                  // the host's command; reused by every frame
bool windowDisplaySent = false;             // the first frame has reported "window.display"
std::int32_t lastEventResult = 0;           // the previous frame's checkEvents, for render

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

// The driver's own reports carry no argument and ID 0; built on the stack, not kept.
void sendReport(const char *command) {
    Message report;
    fillMessage(report, 0, command, "");
    sendMessage(&report);
}

// The start-up handshake: the host waits on its monitor for initDone, then reads initFailed.
bool startHaptics() {
    enterHostMonitor();
    const bool started = scene->initHaptics();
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
    std::exit(kDisposeExitStatus);
}

// The frame's one stay under the host's monitor. A dispose is looked at first, so a
// command pending with it is not taken. True when a command came into incomingMessage.
bool readHostRequests() {
    enterHostMonitor();
    if (readHostFlag(javaBindings.disposeFieldID)) endOnDispose();
    if (!windowDisplaySent) {
        windowDisplaySent = true;
        sendReport("window.display");
    }
    const bool got = readHostFlag(javaBindings.messageReadyFieldID);
    if (got) readIncomingMessage(incomingMessage);
    exitHostMonitor();
    return got;
}

void displayCallback() {
    const bool got = readHostRequests();
    const int messageResult = got ? scene->processMessage(&incomingMessage) : 0;
    scene->beginHapticFrame();
    scene->preRender();
    scene->render(messageResult, lastEventResult);
    scene->endHapticFrame();
    lastEventResult = scene->checkEvents();
    glutSwapBuffers();
}

// No viewport change: the view keeps the size the window had when its context was made.
void reshapeCallback(int width, int height) { scene->resize(width, height); }

// Frames run back to back.
void idleCallback() { glutPostRedisplay(); }

void openWindow(jint width, jint height) {
    glutInit(&glutArgc, glutArgv);
    glutInitWindowSize(width, height);
    glutInitDisplayMode(kDisplayMode);
    glutCreateWindow(kWindowTitle);
    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutIdleFunc(idleCallback);
}

} // namespace

void startDriver(JNIEnv *env, jobject host, jint width, jint height, SceneFactory makeScene) {
    bindJava(env, host);
    // unique_ptr installs the new scene before it deletes the one a failed start left.
    scene = makeScene();
    if (!startHaptics()) {
        sendReport("stop");
        return;
    }
    openWindow(width, height);
    scene->initGraphics();
    glutMainLoop();
}

extern "C" JNIEXPORT void JNICALL PALPIX_JNI_INIT(JNIEnv *env, jobject host, jint width,
                                                  jint height) {
    startDriver(env, host, width, height, palpix::createScene);
}
