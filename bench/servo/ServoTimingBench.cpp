// How well the simulated device's servo thread keeps its 1 ms beat while the library's
// haptic frames run back to back at 1000 x 1000 on the client thread: wake-up lateness
// (woken minus due), step period and the share of wakes that ran more than one step,
// over a number of seconds (10 by default, or the first argument) under each schedule:
//  - as the library asks for it (real-time where the process may have it),
//  - normal priority and default timer slack, set on the thread from outside,
//  - real-time (SCHED_FIFO) set on the thread from outside, where the process may.
// The wakes are seen through ServoWakes. Needs a screen of 1000 x 1000 or more:
//   xvfb-run -a -s "-screen 0 2100x2100x24" build/bench/servo/palpix_servo_bench
// Unprivileged (the refused path):
//   xvfb-run ... setpriv --reuid=nobody --regid=nogroup --clear-groups
//     prlimit --rtprio=0 build/bench/servo/palpix_servo_bench
#include "SceneFrames.h"
#include "ServoWakes.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using palpix::bench::Wake;

constexpr int kWindowSize = 1000;      // [px]
constexpr double kDefaultSeconds = 10; // [s] per schedule
constexpr auto kFindingServo = std::chrono::milliseconds(300);
constexpr double kStepPeriod = 1e6;   // [ns] the servo's beat
constexpr int kOutsidePriority = 10;  // SCHED_FIFO priority set from outside
constexpr long kDefaultSlack = 50000; // [ns] Linux's default timer slack
constexpr double kGoalLateness = 0.5; // [ms] p99, where real-time priority is had
constexpr double kGoalPeriod = 1.5;   // [ms] p99

double seconds = kDefaultSeconds; // [s] per schedule

// Runs haptic frames for `duration`, recording the servo's wakes; the frames run.
long framesFor(Clock::duration duration) {
    long frames = 0;
    for (const auto end = Clock::now() + duration; Clock::now() < end; ++frames)
        palpix::bench::libraryFrame();
    return frames;
}

// The thread that waited most often while frames ran: the servo thread, whose wait
// comes a thousand times a second.
pid_t findServoThread() {
    palpix::bench::startRecordingWakes();
    framesFor(kFindingServo);
    const Wake *wakes = nullptr;
    const std::size_t count = palpix::bench::stopRecordingWakes(&wakes);
    std::map<pid_t, long> waits;
    for (std::size_t i = 0; i < count; ++i) ++waits[wakes[i].thread];
    pid_t busiest = 0;
    long most = 0;
    for (const auto &[thread, n] : waits)
        if (n > most) busiest = thread, most = n;
    if (busiest == 0) {
        std::fprintf(stderr, "bench: no servo thread waited for its step\n");
        std::exit(EXIT_FAILURE);
    }
    return busiest;
}

std::string procPath(pid_t thread, const char *file) {
    return "/proc/" + std::to_string(thread) + "/" + file;
}

// [us], or "?" where the process may not read it.
std::string timerSlack(pid_t thread) {
    std::ifstream in(procPath(thread, "timerslack_ns"));
    long slack = -1; // [ns]
    in >> slack;
    if (slack < 0) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(slack) / 1000);
    return text;
}

std::string scheduleOf(pid_t thread) {
    sched_param param{};
    const int policy = sched_getscheduler(thread);
    sched_getparam(thread, &param);
    const char *name = policy == SCHED_FIFO    ? "SCHED_FIFO"
                       : policy == SCHED_RR    ? "SCHED_RR"
                       : policy == SCHED_OTHER ? "SCHED_OTHER"
                                               : "other";
    return std::string(name) + " " + std::to_string(param.sched_priority);
}

// Empty when set, else why not.
std::string setSchedule(pid_t thread, int policy, int priority, long slack) {
    sched_param param{};
    param.sched_priority = priority;
    if (sched_setscheduler(thread, policy, &param) != 0)
        return std::string("refused: ") + std::strerror(errno);
    std::ofstream(procPath(thread, "timerslack_ns")) << slack; // best effort
    return "";
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return NAN;
    const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

struct Figures {
    std::vector<double> lateness; // [ms] per wake
    std::vector<double> periods;  // [ms] per step
    long wakes = 0;
    long multiStepWakes = 0;
    long steps = 0;
    double span = 0; // [s] from the first wake to the last
};

// One wait per step deadline: the last of the thread's waits for each deadline (a
// spurious wake waits again for the same one). The steps a wake ran are what lies
// between its deadline and the next; they run back to back, so the period of the
// first is the time since the last wake, and of the others about nothing.
Figures figuresOf(const Wake *wakes, std::size_t count, pid_t servo) {
    std::vector<Wake> waits;
    for (std::size_t i = 0; i < count; ++i) {
        if (wakes[i].thread != servo) continue;
        if (!waits.empty() && waits.back().deadline == wakes[i].deadline)
            waits.back() = wakes[i];
        else
            waits.push_back(wakes[i]);
    }
    Figures f;
    for (std::size_t i = 0; i + 1 < waits.size(); ++i) {
        const long steps = std::lround(
            static_cast<double>(waits[i + 1].deadline - waits[i].deadline) / kStepPeriod);
        f.lateness.push_back(static_cast<double>(waits[i].woke - waits[i].deadline) / 1e6);
        if (i > 0)
            f.periods.push_back(static_cast<double>(waits[i].woke - waits[i - 1].woke) / 1e6);
        for (long s = 1; s < steps; ++s) f.periods.push_back(0);
        ++f.wakes;
        f.multiStepWakes += steps > 1;
        f.steps += steps;
    }
    if (waits.size() > 1)
        f.span = static_cast<double>(waits.back().woke - waits.front().woke) / 1e9;
    return f;
}

double share(long part, long whole) { // [%]
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0;
}

void runSchedule(const char *name, pid_t servo) {
    palpix::bench::startRecordingWakes();
    const auto start = Clock::now();
    const long frames = framesFor(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    const std::chrono::duration<double> took = Clock::now() - start;
    const Wake *wakes = nullptr;
    const std::size_t count = palpix::bench::stopRecordingWakes(&wakes);
    const Figures f = figuresOf(wakes, count, servo);
    const bool realTime = sched_getscheduler(servo) == SCHED_FIFO;
    const double lateP99 = percentile(f.lateness, 0.99);
    const double periodP99 = percentile(f.periods, 0.99);
    const bool met = lateP99 <= kGoalLateness && periodP99 <= kGoalPeriod;
    std::printf("%-30s %-13s %7s %7.3f %7.3f %7.3f %8.3f %7.3f %7.3f %8.2f%% %8.1f %7.1f%s\n", name,
                scheduleOf(servo).c_str(), timerSlack(servo).c_str(), percentile(f.lateness, 0.5),
                lateP99, percentile(f.lateness, 1.0), percentile(f.periods, 0.5), periodP99,
                percentile(f.periods, 1.0), share(f.multiStepWakes, f.wakes),
                f.span > 0 ? static_cast<double>(f.steps) / f.span : 0,
                static_cast<double>(frames) / took.count(),
                !realTime ? ""
                : met     ? "  (goals met)"
                          : "  (goals missed)");
}

void printHeader() {
    std::printf("servo beat 1 ms; graphics: palpix haptic frames at %d x %d; %.0f s per schedule\n",
                kWindowSize, kWindowSize, seconds);
    std::printf("goals, where real-time priority is had: lateness p99 <= %.1f ms, period p99 <= "
                "%.1f ms\n\n",
                kGoalLateness, kGoalPeriod);
    std::printf("%-30s %-13s %7s %23s %24s %9s %8s %7s\n", "", "", "slack", "wake lateness [ms]",
                "step period [ms]", "wakes of", "steps", "frames");
    std::printf("%-30s %-13s %7s %7s %7s %7s %8s %7s %7s %9s %8s %7s\n", "schedule", "policy",
                "[us]", "p50", "p99", "max", "p50", "p99", "max", ">1 step", "per s", "per s");
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1) seconds = std::atof(argv[1]);
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds per schedule, > 0]\n", argv[0]);
        return EXIT_FAILURE;
    }
    palpix::bench::startScene("palpix servo bench", kWindowSize);
    const pid_t servo = findServoThread();
    printHeader();
    runSchedule("as the library asks", servo);

    const std::string normal = setSchedule(servo, SCHED_OTHER, 0, kDefaultSlack);
    if (normal.empty())
        runSchedule("normal, set from outside", servo);
    else
        std::printf("%-30s %s\n", "normal, set from outside", normal.c_str());

    const std::string realTime = setSchedule(servo, SCHED_FIFO, kOutsidePriority, 1000);
    if (realTime.empty())
        runSchedule("SCHED_FIFO, set from outside", servo);
    else
        std::printf("%-30s %s\n", "SCHED_FIFO, set from outside", realTime.c_str());
    return EXIT_SUCCESS;
}
