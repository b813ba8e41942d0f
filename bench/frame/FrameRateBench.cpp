// The library's haptic frame beside a bare GLUT frame that draws the same sphere, in
// one window resized to 500², 1000², 2000² and 3000 x 2000 pixels, in one run: frame rate
// ratio = bare frame time / frame time. Two more rows show the floor of a capture of the
// whole viewport: the bare frame plus a depth read-back as floats and as the buffer's
// integers; one more the floor of any read in the frame, one pixel's: the renderer
// finishes the frame's drawing for it. Batches of each work alternate so that all see the same
// machine; the median batch counts. The servo thread runs as it would for a host.
//
// The capture reads only the region the stylus can reach before the next one, so each
// size also shows, over haptic frames run back to back as a host runs them in a new
// session, the pixels read per frame beside the window's, the most kept for the shape
// from frame to frame, the most heap those frames took from the session's opening on
// beside as many bare frames, and the share of the servo's steps that held: over the
// steady frames, the alternating batches (between which the stylus moves on while no
// haptic frame runs: late frames, which make the servo hold and the next region grow) and
// the session's first frames. Unless PALPIX_SIM_STYLUS or
// PALPIX_SIM_PATH says otherwise, the stylus strokes over the sphere pressed 1.5 mm in as a hand
// does, right at the path's speed (the built-in stroke's 30 mm/s) and back at the pointer's press
// speed (100 mm/s); `--built-in-path` takes the built-in stroke instead, which presses
// through the sphere past its centre. Under PALPIX_SIM_STYLUS=pointer the bench moves the
// pointer itself: across the sphere and back at 100 mm/s, pressing it in for a third of a
// second, down to the sphere's top, and letting it up again, again and again, in the
// device's own time. Needs a screen of
// 3000 x 2000 or more:
//   xvfb-run -a -s "-screen 0 3100x2100x24" build/bench/frame/palpix_frame_bench
#include "HeapPeak.h"
#include "SceneFrames.h"

#include <simhaptics/Simulator.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {


struct Size {
    int width, height; // [px] of the window
};
constexpr Size kSizes[] = {{500, 500}, {1000, 1000}, {2000, 2000}, {3000, 2000}};
constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];
constexpr double kGoal = 0.95;     // least palpix / bare frame rate, at every size
constexpr double kMostKept = 2e6;  // [bytes] per shape at 2000², the goal
constexpr double kMostPeak = 4e6;  // [bytes] of heap beyond the bare frames' at 2000², the goal
constexpr double kMostHeld = 0.01; // of the servo's steps over frames run back to back, the goal
constexpr int kLargestPixels = 3000 * 2000;
constexpr int kBatches = 15; // per work and size
constexpr int kFramesPerBatch = 6;
constexpr int kWarmUpFrames = 10; // per size, before the first batch
constexpr int kSteadyFrames = 60; // back to back, for the region and what is kept
constexpr HLuint kSceneShape = 1; // the scene's one shape, the first generated

// The hand's stroke [ms, view units]: over the sphere's top, 1.5 mm (0.025 view units)
// under its surface, right at 30 mm/s and back at 100 mm/s, again and again.
constexpr double kPressed = 0.025;
constexpr double kFrom = -0.45, kTo = 0.45;
constexpr double kSlow = 0.5; // [view units/s] 30 mm/s at 60 mm a view unit
constexpr double kFast = 100.0 / 60.0;
constexpr double kStrokeStep = 0.05; // [view units] between the path's points
constexpr int kStrokes = 200;

Size current{0, 0}; // the window's, while a size is measured

// The pointer's stroke: over x -0.45..0.45 of the view and back, pressed, let up.
constexpr double kPointerSpeed = 100.0 / 60.0; // [view units/s]
constexpr double kPressedFor = 0.33;           // [s] in at 100 mm/s: to the sphere's top
// [s] out at 200 mm/s: back to the front, and a while there, so that a button read once a
// slow frame, which holds the press a frame longer, never sinks the stylus stroke by stroke.
constexpr double kLiftedFor = kPressedFor;
bool movePointer = false;

// [s] the device's own time: the stroke keeps its speeds and depth under the frame clock,
// whose steps run faster or slower than the wall's time as the frames take.
double deviceSeconds() {
    constexpr double kStepsPerSecond = 1000.0;
    simhaptics::ServoCounts counts;
    simhaptics::servoCounts(&counts);
    return static_cast<double>(counts.steps) / kStepsPerSecond;
}

// The pointer as the hand holds it now, in the window's pixels (the view is the largest
// square centred in the window).
void injectThePointer() {
    const double since = deviceSeconds();
    const double travel = std::fmod(since * kPointerSpeed, 2 * (kTo - kFrom));
    const double x = travel < kTo - kFrom ? kFrom + travel : kTo - (travel - (kTo - kFrom));
    const int side = std::min(current.width, current.height);
    simhaptics::PointerState pointer;
    pointer.x = static_cast<int>(current.width / 2 + x * side / 2);
    pointer.y = current.height / 2;
    pointer.windowWidth = current.width;
    pointer.windowHeight = current.height;
    pointer.leftButton = std::fmod(since, kPressedFor + kLiftedFor) < kPressedFor;
    simhaptics::injectPointer(pointer);
}

// Room for the largest window's depth, made once.
std::vector<GLuint> depthRead(static_cast<std::size_t>(kLargestPixels));

void readDepthAsFloat() {
    glReadPixels(0, 0, current.width, current.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 depthRead.data());
}

void readOneDepth() {
    glReadPixels(current.width / 2, current.height / 2, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 depthRead.data());
}

void readDepthAsInteger() {
    glReadPixels(0, 0, current.width, current.height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 depthRead.data());
}

// What the library's frames read and kept, over those measured.
struct Kept {
    double pixelsRead = 0; // summed over the frames
    long frames = 0;
    double mostBytes = 0;
    double peakBeyondBare = 0; // [bytes] of heap, a new session's first frame on
    double heldShare = 0;      // of the servo's steps, over frames run back to back
    double heldFirst = 0;      // of the servo's steps, over a new session's first frames
    double heldInBatches = 0;  // of the servo's steps, over the alternating batches
} kept;

void bare() { palpix::bench::bareFrame(); }
void bareWithFloatRead() { palpix::bench::bareFrame(readDepthAsFloat); }
void bareWithIntegerRead() { palpix::bench::bareFrame(readDepthAsInteger); }
void bareWithOneRead() { palpix::bench::bareFrame(readOneDepth); }
void library() {
    if (movePointer) injectThePointer();
    palpix::bench::libraryFrame();
}

void libraryKept() {
    library();
    simhaptics::SurfaceInfo info;
    if (!simhaptics::lastSurface(kSceneShape, &info)) return;
    kept.pixelsRead += static_cast<double>(info.columns) * info.rows;
    ++kept.frames;
    kept.mostBytes = std::max(kept.mostBytes, static_cast<double>(info.keptBytes));
}

struct Work {
    const char *name;
    void (*frame)();
};

constexpr Work kWorks[] = {{"bare GLUT frame (floor)", bare},
                           {"bare + depth read as GL_FLOAT", bareWithFloatRead},
                           {"bare + depth read as GL_UNSIGNED_INT", bareWithIntegerRead},
                           {"bare + one depth pixel read", bareWithOneRead},
                           {"palpix haptic frame", library}};
constexpr int kWorkCount = sizeof kWorks / sizeof kWorks[0];
constexpr int kIntegerRead = 2;          // the floor of a whole capture
constexpr int kOneRead = 3;              // the floor of any read within the frame
constexpr int kLibrary = kWorkCount - 1; // the row the goal is about

simhaptics::ServoCounts servoCountsNow() {
    simhaptics::ServoCounts counts;
    simhaptics::servoCounts(&counts);
    return counts;
}

double heldShare(const simhaptics::ServoCounts &from, const simhaptics::ServoCounts &to) {
    const double steps = static_cast<double>(to.steps - from.steps);
    return steps > 0 ? static_cast<double>(to.heldSteps - from.heldSteps) / steps : 0;
}

// [bytes] the most heap in use since the peak's reset beyond `start`, what was in use then.
double heapPeakSince(long long start) {
    return static_cast<double>(palpix::bench::heapPeak() - start);
}

// Frames run back to back as a host runs them, in a new session from its first frame on:
// what they read, kept and held, and the most heap they took beside as many bare frames.
void measureSteadyFrames() {
    palpix::bench::closeScene();
    const long long before = palpix::bench::heapInUse();
    palpix::bench::resetHeapPeak();
    palpix::bench::reopenScene();
    const simhaptics::ServoCounts opened = servoCountsNow();
    for (int i = 0; i < kWarmUpFrames; ++i) library();
    const simhaptics::ServoCounts warm = servoCountsNow();
    for (int i = 0; i < kSteadyFrames; ++i) libraryKept();
    kept.heldShare = heldShare(warm, servoCountsNow());
    kept.heldFirst = heldShare(opened, warm);
    const double libraryPeak = heapPeakSince(before);
    const long long bareBefore = palpix::bench::heapInUse();
    palpix::bench::resetHeapPeak();
    for (int i = 0; i < kWarmUpFrames + kSteadyFrames; ++i) bare();
    kept.peakBeyondBare = libraryPeak - heapPeakSince(bareBefore);
}

// Per work, the median batch's time per frame [ms].
std::vector<double> measure(const Size &size) {
    current = size;
    palpix::bench::resizeWindow(size.width, size.height);
    for (const Work &work : kWorks)
        for (int i = 0; i < kWarmUpFrames; ++i) work.frame();
    const simhaptics::ServoCounts batchesFrom = servoCountsNow();
    std::vector<std::vector<double>> batches(kWorkCount);
    for (int b = 0; b < kBatches; ++b)
        for (int w = 0; w < kWorkCount; ++w)
            batches[w].push_back(
                palpix::bench::batchMilliseconds(kWorks[w].frame, kFramesPerBatch));
    const double heldInBatches = heldShare(batchesFrom, servoCountsNow());
    kept = Kept{};
    measureSteadyFrames();
    kept.heldInBatches = heldInBatches;
    std::vector<double> medians;
    for (const std::vector<double> &times : batches)
        medians.push_back(palpix::bench::median(times));
    return medians;
}

double sphereTop(double x) { return std::sqrt(0.25 - x * x); }

// Writes the hand's stroke into a file of its own and has the device follow it.
void followTheHandsStroke() {
    char file[] = "/tmp/palpix-frame-bench-XXXXXX";
    const int descriptor = mkstemp(file);
    if (descriptor < 0) std::exit(EXIT_FAILURE);
    std::string path;
    double time = 0; // [ms]
    const auto point = [&](double x, double z) {
        char line[96];
        std::snprintf(line, sizeof line, "%.3f %.4f 0 %.4f\n", time, x, z);
        path += line;
    };
    point(kFrom, sphereTop(kFrom) + 0.1);
    time = 300;
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        const bool right = stroke % 2 == 0;
        const double speed = right ? kSlow : kFast;
        const int points = static_cast<int>(std::lround((kTo - kFrom) / kStrokeStep));
        for (int i = 0; i <= points; ++i) {
            const double x = right ? kFrom + i * kStrokeStep : kTo - i * kStrokeStep;
            if (i > 0) time += kStrokeStep / speed * 1000.0;
            point(x, sphereTop(x) - kPressed);
        }
    }
    const bool written =
        write(descriptor, path.data(), path.size()) == static_cast<ssize_t>(path.size());
    close(descriptor);
    if (!written) std::exit(EXIT_FAILURE);
    setenv("PALPIX_SIM_PATH", file, 1);
}

} // namespace

int main(int argc, char **argv) {
    const bool builtIn = argc > 1 && std::strcmp(argv[1], "--built-in-path") == 0;
    const char *stylus = std::getenv("PALPIX_SIM_STYLUS");
    movePointer = stylus != nullptr && std::strcmp(stylus, "pointer") == 0;
    if (!builtIn && stylus == nullptr && std::getenv("PALPIX_SIM_PATH") == nullptr)
        followTheHandsStroke();
    palpix::bench::startScene("palpix frame bench", kSizes[0].width);
    std::printf("%-10s %-38s %11s %12s\n", "size", "work", "frame [ms]", "rate / bare");
    double ratios[kSizeCount] = {};
    double owns[kSizeCount] = {};
    Kept keptAt[kSizeCount];
    for (int s = 0; s < kSizeCount; ++s) {
        const Size &size = kSizes[s];
        const std::vector<double> times = measure(size);
        char name[32];
        std::snprintf(name, sizeof name, "%dx%d", size.width, size.height);
        for (int w = 0; w < kWorkCount; ++w)
            std::printf("%-10s %-38s %11.2f %12.3f\n", name, kWorks[w].name, times[w],
                        times[0] / times[w]);
        owns[s] = times[kLibrary] - times[0]; // [ms] the haptic frame's own cost
        std::printf("%-10s %-38s %11.2f\n", name, "  of which the haptic frame's own", owns[s]);
        std::printf("%-10s %-38s %11.2f\n", name, "  of which beyond an integer read",
                    times[kLibrary] - times[kIntegerRead]);
        std::printf("%-10s %-38s %11.2f\n", name, "  of which beyond one pixel read",
                    times[kLibrary] - times[kOneRead]);
        const double windowPixels = static_cast<double>(size.width) * size.height;
        const double read =
            kept.frames > 0 ? kept.pixelsRead / static_cast<double>(kept.frames) : 0;
        std::printf("%-10s %-38s %11.0f %12.4f   (of the window's %.0f)\n", name,
                    "  region read per frame [px]", read, read / windowPixels, windowPixels);
        std::printf("%-10s %-38s %11.3f\n", name, "  most kept for the shape [MB]",
                    kept.mostBytes / 1e6);
        std::printf("%-10s %-38s %11.3f\n", name, "  heap peak beyond bare, new session [MB]",
                    kept.peakBeyondBare / 1e6);
        std::printf("%-10s %-38s %11.3f %12.3f %8.3f\n", name,
                    "  steps held [%]: steady, batches, first", 100 * kept.heldShare,
                    100 * kept.heldInBatches, 100 * kept.heldFirst);
        ratios[s] = times[0] / times[kLibrary];
        keptAt[s] = kept;
    }
    std::printf("\npalpix / bare frame rate (goal >= %.2f):", kGoal);
    for (int s = 0; s < kSizeCount; ++s)
        std::printf("  %dx%d %.3f%s", kSizes[s].width, kSizes[s].height, ratios[s],
                    ratios[s] >= kGoal ? "" : " (missed)");
    std::printf("\nthe haptic frame's own cost [ms]:");
    for (int s = 0; s < kSizeCount; ++s)
        std::printf("  %dx%d %.2f", kSizes[s].width, kSizes[s].height, owns[s]);
    constexpr int k2000 = 2;
    std::printf("\nmost kept for the shape at 2000x2000: %.3f MB (goal <= %.1f MB%s)\n",
                keptAt[k2000].mostBytes / 1e6, kMostKept / 1e6,
                keptAt[k2000].mostBytes <= kMostKept ? "" : ", missed");
    if (palpix::bench::heapCounted())
        std::printf("heap peak beyond bare at 2000x2000, first frame included: %.3f MB (goal <= "
                    "%.1f MB%s)\n",
                    keptAt[k2000].peakBeyondBare / 1e6, kMostPeak / 1e6,
                    keptAt[k2000].peakBeyondBare <= kMostPeak ? "" : ", missed");
    double mostHeld = 0;
    for (const Kept &at : keptAt) mostHeld = std::max(mostHeld, at.heldShare);
    std::printf("most steps held, frames back to back: %.3f %% (goal <= %.1f %%%s)\n",
                100 * mostHeld, 100 * kMostHeld, mostHeld <= kMostHeld ? "" : ", missed");
    return EXIT_SUCCESS;
}
