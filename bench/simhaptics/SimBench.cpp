// What the simulated device adds to a frame at 400 x 400: the surface capture at
// hlEndShape (depth read-back and unprojection, inside a haptic frame) and one servo
// step in contact with the sphere, each beside the cost of drawing the shape alone,
// timed in the same run. Batches alternate between the works so that all see the same
// machine; the fastest batch of each counts. Also the time a process takes to exit
// with the servo thread running, beside one without a device. Needs an X display
// (scripts/with-display).
#include "BatchTiming.h"
#include "GlutWindow.h"
#include "capture/SurfaceCapture.h"
#include "servo/PathStylus.h"
#include "servo/ServoStep.h"
#include "shared/Exchange.h"

#include <HD/hd.h>
#include <HL/hl.h>
#include <simhaptics/Simulator.h>

#include <GL/freeglut.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

using simhaptics::bench::Timing;
using Clock = std::chrono::steady_clock;

constexpr int kSize = 400;   // [px] window width and height
constexpr int kBatches = 30; // per work
constexpr int kFramesPerBatch = 10;
constexpr int kStepsPerBatch = 20000;
constexpr double kServoPeriod = 1000.0; // [us] the real-time clock's budget for a step
constexpr int kExitRuns = 15;           // per kind of child
constexpr auto kServoRunning = std::chrono::milliseconds(20); // before the child exits

// Pressed 1.5 mm (0.025 view units) into the shape and moving slowly along it: every
// step slides the proxy over the surface. On the sphere, on its flank at 45 degrees.
constexpr char kSphereStroke[] = "0 0.3890 0 0.3890\n"
                                 "10 0.3359 0 0.3359\n"
                                 "100000000 0.3359 0.2 0.3359\n";
constexpr char kSquareStroke[] = "0 -0.2 0 0.1\n"
                                 "10 -0.2 0 -0.025\n"
                                 "100000000 0.2 0.1 -0.025\n";
const char *pressedStroke = nullptr;

HLuint shapeId = 0;
void (*drawShape)() = nullptr;

void openDevice() {
    simhaptics::Settings settings;
    settings.frameClockSteps = 1; // no servo thread competing for the processor
    simhaptics::useSettings(settings);
    const HHD device = hdInitDevice(HD_DEFAULT_DEVICE);
    if (hdGetError().errorCode != HD_SUCCESS) {
        std::fprintf(stderr, "simhaptics bench: the simulated device did not open\n");
        std::exit(EXIT_FAILURE);
    }
    hlMakeCurrent(hlCreateContext(device));
    shapeId = hlGenShapes(1);
    hlMatrixMode(HL_TOUCHWORKSPACE);
    hlLoadIdentity();
    hlOrtho(-1, 1, -1, 1, -1, 1);
}

void drawAlone() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawShape();
    glFinish();
}

void drawAndReadDepth() {
    static std::vector<float> depth(static_cast<std::size_t>(kSize) * kSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawShape();
    glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glFinish();
}

void drawAsHapticFrame() {
    hlBeginFrame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hlBeginShape(HL_SHAPE_DEPTH_BUFFER, shapeId);
    drawShape();
    hlEndShape();
    hlEndFrame();
    hlCheckEvents();
    glFinish();
}

// A servo step pressed into the surface that the window's depth buffer now holds.
struct PressedServo {
    simhaptics::Exchange exchange;
    std::unique_ptr<simhaptics::ServoStep> servoStep;
    std::vector<simhaptics::HapticEvent> drained;

    PressedServo() {
        simhaptics::StylusPath path;
        std::string error;
        if (!simhaptics::StylusPath::parse(pressedStroke, "bench", &path, &error)) std::abort();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawShape();
        auto surfaces = std::make_shared<simhaptics::SurfaceSet>();
        simhaptics::SurfaceCapture capture;
        surfaces->push_back(
            capture.capture(shapeId, nullptr, simhaptics::DepthSurface(shapeId, 0, 0, {}, {})));
        exchange.publishSurfaces(surfaces);
        exchange.publishMapping(simhaptics::WorkspaceMapping::fitting(-1, 1, -1, 1, -1, 1));
        servoStep = std::make_unique<simhaptics::ServoStep>(
            std::make_unique<simhaptics::PathStylus>(path), exchange);
    }
    void step() {
        servoStep->run();
        exchange.takeEvents(&drained); // as the client's check would, keeping the queue short
    }
};

void benchShape(const char *name, void (*draw)(), const char *stroke) {
    drawShape = draw;
    pressedStroke = stroke;
    PressedServo servo;
    Timing alone, readBack, frame, step;
    for (int b = 0; b < kBatches; ++b) {
        alone.batch(drawAlone, kFramesPerBatch);
        readBack.batch(drawAndReadDepth, kFramesPerBatch);
        frame.batch(drawAsHapticFrame, kFramesPerBatch);
        step.batch([&] { servo.step(); }, kStepsPerBatch);
    }
    if (!(simhaptics::length(servo.servoStep->device().force) > 0)) {
        std::fprintf(stderr, "simhaptics bench: the servo step is not in contact with the %s\n",
                     name);
        std::exit(EXIT_FAILURE);
    }
    std::printf("%-7s %-34s %12.2f %14.3f\n", name, "draw alone (floor)", alone.best, 1.0);
    std::printf("%-7s %-34s %12.2f %14.3f\n", name, "draw and read the depth back", readBack.best,
                readBack.best / alone.best);
    std::printf("%-7s %-34s %12.2f %14.3f\n", name, "haptic frame with surface capture", frame.best,
                frame.best / alone.best);
    std::printf("%-7s %-34s %12.2f %14.3f\n", name, "  of which capture and frame",
                frame.best - alone.best, (frame.best - alone.best) / alone.best);
    std::printf("%-7s %-34s %12.3f %14.5f   (%.4f%% of the 1 ms step budget)\n", name,
                "one servo step in contact", step.best, step.best / alone.best,
                100 * step.best / kServoPeriod);
}

// How long a child takes from its exit(-1) to being reaped [us], with the real-time
// servo thread running or without a device (the floor).
double timeToExit(bool withServo) {
    std::fflush(stdout); // or the child's exit writes the table's lines again
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        if (withServo) {
            hdInitDevice(HD_DEFAULT_DEVICE); // the environment's settings: the servo thread
            if (hdGetError().errorCode != HD_SUCCESS) _exit(EXIT_FAILURE);
            std::this_thread::sleep_for(kServoRunning);
        }
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(EXIT_FAILURE);
        std::exit(-1);
    }
    close(ready[1]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) std::abort();
    const auto exiting = Clock::now();
    int status = 0;
    waitpid(child, &status, 0);
    const std::chrono::duration<double, std::micro> took = Clock::now() - exiting;
    close(ready[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 255) {
        std::fprintf(stderr, "simhaptics bench: a child did not exit with status 255\n");
        std::exit(EXIT_FAILURE);
    }
    return took.count();
}

// Before the window exists, so that the children fork a process of one thread.
void benchExit() {
    double floor = std::numeric_limits<double>::infinity();
    double withServo = floor;
    for (int i = 0; i < kExitRuns; ++i) {
        floor = std::min(floor, timeToExit(false));
        withServo = std::min(withServo, timeToExit(true));
    }
    std::printf("%-7s %-34s %12.2f %14.3f\n", "-", "exit without a device (floor)", floor, 1.0);
    std::printf("%-7s %-34s %12.2f %14.3f\n", "-", "exit with the servo thread running", withServo,
                withServo / floor);
}

} // namespace

int main() {
    std::printf("%-7s %-34s %12s %14s\n", "shape", "work", "time [us]", "ratio to floor");
    benchExit();
    palpix::test::openGlutWindow("simhaptics bench", kSize);
    palpix::test::useLibraryView(kSize);
    openDevice();
    std::printf("at %d x %d, each beside drawing the shape alone:\n", kSize, kSize);
    benchShape("sphere", palpix::test::drawSphere, kSphereStroke);
    benchShape("square", palpix::test::drawSquare, kSquareStroke);
    simhaptics::shutdown();
    return EXIT_SUCCESS;
}
