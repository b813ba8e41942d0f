// Feels a sphere through the haptic toolkit interface: draws it each frame, hands the
// depth buffer to the toolkit as the touchable shape, and waits for the stylus of the
// simulated device, on its built-in stroke down over the middle, to touch it. It asks for
// the device present through the host's settings, which win over PALPIX_SIM_DEVICE.
// Exit status 0 when the touch came on the sphere's surface.
#include <GL/freeglut.h>
#include <HD/hd.h>
#include <HL/hl.h>
#include <simhaptics/HostSettings.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWindowSize = 200;      // [pixels]
constexpr double kViewHalfSize = 1.0; // the view box, -1 to 1 on each axis [view units]
constexpr double kSphereRadius = 0.5; // [view units]
constexpr int kSphereSlices = 48;
constexpr double kSurfaceTolerance = 0.02;     // [view units]
constexpr std::chrono::seconds kTouchWait{20}; // a hang guard: the stroke touches in about 0.3 s

// Written by the touch callback, which runs inside hlCheckEvents on this thread.
bool touched = false;
HLdouble touchPosition[3] = {0, 0, 0}; // [view units]

void onTouch(HLenum, HLuint, HLenum, HLcache *, void *) {
    touched = true;
    hlGetDoublev(HL_DEVICE_POSITION, touchPosition);
}

// Frames are drawn by the loop in main; freeglut wants a display callback all the same.
void ignoreRedisplay() {}

void openWindow(int *argc, char **argv) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(kWindowSize, kWindowSize);
    glutCreateWindow("feel-sphere");
    glutDisplayFunc(ignoreRedisplay);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kViewHalfSize, kViewHalfSize, -kViewHalfSize, kViewHalfSize, -kViewHalfSize,
            kViewHalfSize);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

bool openDevice(HLuint *shape) {
    const char *const names[] = {"palpix.sim.device"};
    const char *const values[] = {"present"};
    simhapticsUseHostSettings(names, values, 1);
    HHD device = hdInitDevice(HD_DEFAULT_DEVICE);
    HDErrorInfo error = hdGetError();
    if (error.errorCode != HD_SUCCESS) {
        std::fprintf(stderr, "feel-sphere: the haptic device did not open (error 0x%x)\n",
                     error.errorCode);
        return false;
    }
    hlMakeCurrent(hlCreateContext(device));
    *shape = hlGenShapes(1);
    // The same box as the window's view, so that what is drawn is what is felt.
    hlMatrixMode(HL_TOUCHWORKSPACE);
    hlLoadIdentity();
    hlOrtho(-kViewHalfSize, kViewHalfSize, -kViewHalfSize, kViewHalfSize, -kViewHalfSize,
            kViewHalfSize);
    hlAddEventCallback(HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD, onTouch, nullptr);
    return true;
}

void hapticFrame(HLuint shape) {
    glutMainLoopEvent();
    hlBeginFrame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hlBeginShape(HL_SHAPE_DEPTH_BUFFER, shape);
    glutSolidSphere(kSphereRadius, kSphereSlices, kSphereSlices);
    hlEndShape();
    hlEndFrame();
    hlCheckEvents();
    glutSwapBuffers();
}

} // namespace

int main(int argc, char **argv) {
    openWindow(&argc, argv);
    HLuint shape = 0;
    if (!openDevice(&shape)) {
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kTouchWait;
    while (!touched && std::chrono::steady_clock::now() < deadline) {
        hapticFrame(shape);
    }
    if (!touched) {
        std::fprintf(stderr, "feel-sphere: no touch within %lld s\n",
                     static_cast<long long>(kTouchWait.count()));
        return 1;
    }
    const double distance =
        std::sqrt(touchPosition[0] * touchPosition[0] + touchPosition[1] * touchPosition[1] +
                  touchPosition[2] * touchPosition[2]);
    std::printf("feel-sphere: touched at %.3f %.3f %.3f, %.3f from the centre\n", touchPosition[0],
                touchPosition[1], touchPosition[2], distance);
    if (std::fabs(distance - kSphereRadius) > kSurfaceTolerance) {
        std::fprintf(stderr, "feel-sphere: the touch is not on the sphere of radius %.3f\n",
                     kSphereRadius);
        return 1;
    }
    return 0;
}
