// What the pointer stylus adds: reading the pointer from the X server and mapping it at
// each hlBeginFrame, beside drawing the sphere alone at 400 x 400 (the floor); and a
// servo step of the pointer source beside one of the path source. Batches alternate
// between the works so that all see the same machine; the fastest batch of each counts.
// Needs an X display (scripts/with-display).
#include "BatchTiming.h"
#include "GlutWindow.h"
#include "pointer/PointerSampler.h"
#include "servo/PathStylus.h"
#include "servo/PointerStylus.h"
#include "shared/Exchange.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

using simhaptics::bench::Timing;

constexpr int kSize = 400; // [px] window width and height
constexpr int kBatches = 30;
constexpr int kFramesPerBatch = 10;
constexpr int kStepsPerBatch = 20000;

void drawAlone() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    palpix::test::drawSphere();
    glFinish();
}

void row(const char *work, double time, double floor) {
    std::printf("%-44s %12.3f %14.4f\n", work, time, time / floor);
}

} // namespace

int main() {
    palpix::test::openGlutWindow("pointer bench", kSize);
    palpix::test::useLibraryView(kSize);
    const simhaptics::WorkspaceMapping mapping =
        simhaptics::WorkspaceMapping::fitting(-1, 1, -1, 1, -1, 1);
    simhaptics::PointerSampler sampler;
    simhaptics::PointerSample sample;

    simhaptics::Exchange pathExchange;
    simhaptics::PathStylus path(simhaptics::StylusPath::builtIn());
    simhaptics::Exchange pointerExchange;
    simhaptics::PointerStylus pointer(pointerExchange);
    double time = 0;
    volatile double sink = 0; // keeps the positions from being optimised away

    Timing alone, read, pathStep, pointerStep;
    for (int b = 0; b < kBatches; ++b) {
        alone.batch(drawAlone, kFramesPerBatch);
        read.batch([&] { sample = sampler.sample(); }, kFramesPerBatch);
        const double batchStart = time;
        pathStep.batch([&] { sink = path.positionAt(++time, mapping).x; }, kStepsPerBatch);
        time = batchStart;
        pointerExchange.publishPointer(sample);
        pointerStep.batch([&] { sink = pointer.positionAt(++time, mapping).x; }, kStepsPerBatch);
    }
    if (!sample.pointer.mapped) {
        std::fprintf(stderr, "pointer bench: no pointer was read from the window\n");
        return EXIT_FAILURE;
    }
    std::printf("%-44s %12s %14s\n", "work", "time [us]", "ratio to floor");
    row("draw the sphere alone (floor)", alone.best, alone.best);
    row("read and map the pointer, once a frame", read.best, alone.best);
    std::printf("servo steps, beside the path source's:\n");
    row("path source, one step (floor)", pathStep.best, pathStep.best);
    row("pointer source, one step", pointerStep.best, pathStep.best);
    return EXIT_SUCCESS;
}
