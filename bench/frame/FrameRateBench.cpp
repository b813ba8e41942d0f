// The library's haptic frame beside a bare GLUT frame that draws the same sphere, in
// one window resized to 500, 1000 and 2000 pixels square, in one run: frame rate ratio
// = bare frame time / frame time. Two more rows show the floor of any capture: the bare
// frame plus a depth read-back as floats and as the buffer's integers. Batches of each
// work alternate so that all see the same machine; the median batch counts. The servo
// thread runs as it would for a host. Needs a screen of 2000 x 2000 or more:
//   xvfb-run -a -s "-screen 0 2100x2100x24" build/bench/frame/palpix_frame_bench
#include "SceneFrames.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {500, 1000, 2000};     // [px] window width and height
constexpr double kGoals[] = {0.90, 0.85, 0.80}; // least palpix / bare frame rate, per size
constexpr int kLargestSize = 2000;              // [px]
constexpr int kBatches = 15;                    // per work and size
constexpr int kFramesPerBatch = 6;
constexpr int kWarmUpFrames = 10; // per size, before the first batch

int currentSize = 0; // [px] the window's, while a size is measured

// Room for the largest window's depth, made once.
std::vector<GLuint> depthRead(static_cast<std::size_t>(kLargestSize) * kLargestSize);

void readDepthAsFloat() {
    glReadPixels(0, 0, currentSize, currentSize, GL_DEPTH_COMPONENT, GL_FLOAT, depthRead.data());
}

void readDepthAsInteger() {
    glReadPixels(0, 0, currentSize, currentSize, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 depthRead.data());
}

void bare() { palpix::bench::bareFrame(); }
void bareWithFloatRead() { palpix::bench::bareFrame(readDepthAsFloat); }
void bareWithIntegerRead() { palpix::bench::bareFrame(readDepthAsInteger); }

struct Work {
    const char *name;
    void (*frame)();
};

constexpr Work kWorks[] = {{"bare GLUT frame (floor)", bare},
                           {"bare + depth read as GL_FLOAT", bareWithFloatRead},
                           {"bare + depth read as GL_UNSIGNED_INT", bareWithIntegerRead},
                           {"palpix haptic frame", palpix::bench::libraryFrame}};
constexpr int kWorkCount = sizeof kWorks / sizeof kWorks[0];
constexpr int kIntegerRead = 2;          // the floor of any capture
constexpr int kLibrary = kWorkCount - 1; // the row the goal is about

double batchMilliseconds(void (*frame)()) {
    glFinish();
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerBatch; ++i) frame();
    glFinish();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    return took.count() / kFramesPerBatch;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Per work, the median batch's time per frame [ms].
std::vector<double> measure(int size) {
    currentSize = size;
    palpix::bench::resizeWindow(size);
    for (const Work &work : kWorks)
        for (int i = 0; i < kWarmUpFrames; ++i) work.frame();
    std::vector<std::vector<double>> batches(kWorkCount);
    for (int b = 0; b < kBatches; ++b)
        for (int w = 0; w < kWorkCount; ++w)
            batches[w].push_back(batchMilliseconds(kWorks[w].frame));
    std::vector<double> medians;
    for (const std::vector<double> &times : batches) medians.push_back(median(times));
    return medians;
}

} // namespace

int main() {
    palpix::bench::startScene("palpix frame bench", kSizes[0]);
    std::printf("%-6s %-38s %11s %12s\n", "size", "work", "frame [ms]", "rate / bare");
    double ratios[sizeof kSizes / sizeof kSizes[0]] = {};
    for (std::size_t s = 0; s < sizeof kSizes / sizeof kSizes[0]; ++s) {
        const int size = kSizes[s];
        const std::vector<double> times = measure(size);
        for (int w = 0; w < kWorkCount; ++w)
            std::printf("%-6d %-38s %11.2f %12.3f\n", size, kWorks[w].name, times[w],
                        times[0] / times[w]);
        const double extra = times[kLibrary] - times[0]; // [ms] the haptic frame's own cost
        const double megapixels = size * static_cast<double>(size) / 1e6;
        std::printf("%-6d %-38s %11.2f %12s   (%.2f ms per megapixel)\n", size,
                    "  of which the haptic frame's own", extra, "", extra / megapixels);
        std::printf("%-6d %-38s %11.2f\n", size, "  of which beyond an integer read",
                    times[kLibrary] - times[kIntegerRead]);
        ratios[s] = times[0] / times[kLibrary];
    }
    std::printf("\npalpix / bare frame rate:");
    for (std::size_t s = 0; s < sizeof kSizes / sizeof kSizes[0]; ++s)
        std::printf("  %d^2 %.3f (goal >= %.2f%s)", kSizes[s], ratios[s], kGoals[s],
                    ratios[s] >= kGoals[s] ? "" : ", missed");
    std::printf("\n");
    return EXIT_SUCCESS;
}
