// Records a session for palpix_plot_test: the simulated device under the frame clock,
// with the stylus path and the recording named by the environment (PALPIX_SIM_CLOCK,
// PALPIX_SIM_PATH, PALPIX_SIM_RECORD), over the sphere drawn as the scene draws it, for
// as many frames as the first argument says.
#include "GlutWindow.h"

#include <HD/hd.h>
#include <HL/hl.h>
#include <simhaptics/Simulator.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSize = 400; // [px] the window's width and height

} // namespace

int main(int argc, char **argv) {
    const int frames = argc == 2 ? std::atoi(argv[1]) : 0;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: record_stroke FRAMES\n");
        return EXIT_FAILURE;
    }
    palpix::test::openGlutWindow("record stroke", kSize);
    palpix::test::useLibraryView(kSize);
    const HHD device = hdInitDevice(HD_DEFAULT_DEVICE);
    if (hdGetError().errorCode != HD_SUCCESS) {
        std::fprintf(stderr, "record_stroke: the simulated device did not open\n");
        return EXIT_FAILURE;
    }
    hlMakeCurrent(hlCreateContext(device));
    const HLuint shape = hlGenShapes(1);
    hlMatrixMode(HL_TOUCHWORKSPACE);
    hlLoadIdentity();
    hlOrtho(-1, 1, -1, 1, -1, 1);
    for (int i = 0; i < frames; ++i) {
        hlBeginFrame();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hlBeginShape(HL_SHAPE_DEPTH_BUFFER, shape);
        palpix::test::drawSphere();
        hlEndShape();
        hlEndFrame();
        hlCheckEvents();
    }
    simhaptics::shutdown(); // writes out what is left of the recording
    return EXIT_SUCCESS;
}
