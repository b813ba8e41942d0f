// How well the simulated device's servo thread keeps its 1 ms beat while the library's
// haptic frames run back to back at 1000 x 1000 on the client thread: wake-up lateness
// (woken minus due), step period and the share of wakes that ran more than one step,
// over a number of seconds (10 by default, or the first argument) under each schedule:
//  - as the library asks for it (real-time where the process may have it),
//  - as the library keeps it where real-time is refused (normal priority, its small
//    timer slack), set on the thread from outside,
//  - normal priority and Linux's default timer slack, as if nothing were asked for.
// The floor, measured at the same time: a bare thread of this bench that waits for the
// same beat in the same way, half a step out of phase with the servo, under the servo's
// schedule of the moment, and does nothing else. Its lateness is what this machine gives any thread
// that waits so; the servo's p99 is given as a ratio to it. The share of processor time
// that the machine's host took from it (steal) shows a virtual machine's part.
// The wakes are seen through ServoWakes. Needs a screen of 1000 x 1000 or more:
//   xvfb-run -a -s "-screen 0 2100x2100x24" build/bench/servo/palpix_servo_bench
// Unprivileged (the refused path; -ac lets a user other than the server's connect):
//   xvfb-run -a -s "-screen 0 2100x2100x24 -ac" setpriv --reuid=nobody --regid=nogroup
//     --clear-groups prlimit --rtprio=0 build/bench/servo/palpix_servo_bench
#include "SceneFrames.h"
#include "ServoWakes.h"
#include "servo/ServoSchedule.h"
#include "shared/DeviceModel.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using palpix::bench::Wake;

constexpr int kWindowSize = 1000;      // [px]
constexpr double kDefaultSeconds = 10; // [s] per schedule
constexpr auto kFindingServo = std::chrono::milliseconds(300);
constexpr std::int64_t kStepPeriod = simhaptics::kServoStep * 1000000; // [ns] the servo's beat
constexpr long kLibrarySlack = simhaptics::kServoTimerSlack; // [ns] the slack the library asks for
constexpr long kDefaultSlack = 50000;                        // [ns] Linux's default timer slack
constexpr double kGoalLateness = 0.5; // [ms] p99, where real-time priority is had
constexpr double kGoalPeriod = 1.5;   // [ms] p99
constexpr int kProcStatTimes = 8;     // user nice system idle iowait irq softirq steal
constexpr int kStealField = 7;        // steal, among them

double seconds = kDefaultSeconds; // [s] per schedule

// Runs haptic frames for `duration`, recording the servo's wakes; the frames run.
long framesFor(Clock::duration duration) {
    long frames = 0;
    for (const auto end = Clock::now() + duration; Clock::now() < end; ++frames)
        palpix::bench::libraryFrame();
    return frames;
}

struct ServoThread {
    pid_t id = 0;
    std::int64_t deadline = 0; // [ns] on the monotonic clock: one step it woke for
};

// The thread that waited most often while frames ran: the servo thread, whose wait
// comes a thousand times a second.
ServoThread findServoThread() {
    palpix::bench::startRecordingWakes();
    framesFor(kFindingServo);
    const Wake *wakes = nullptr;
    const std::size_t count = palpix::bench::stopRecordingWakes(&wakes);
    std::map<pid_t, long> waits;
    for (std::size_t i = 0; i < count; ++i) ++waits[wakes[i].thread];
    ServoThread busiest;
    long most = 0;
    for (const auto &[thread, n] : waits)
        if (n > most) busiest.id = thread, most = n;
    if (busiest.id == 0) {
        std::fprintf(stderr, "bench: no servo thread waited for its step\n");
        std::exit(EXIT_FAILURE);
    }
    for (std::size_t i = 0; i < count; ++i)
        if (wakes[i].thread == busiest.id) busiest.deadline = wakes[i].deadline;
    return busiest;
}

std::string procPath(pid_t thread, const char *file) {
    return "/proc/" + std::to_string(thread) + "/" + file;
}

long timerSlack(pid_t thread) { // [ns], -1 where the process may not read it
    std::ifstream in(procPath(thread, "timerslack_ns"));
    long slack = -1;
    in >> slack;
    return slack;
}

std::string timerSlackText(pid_t thread) { // [us]
    const long slack = timerSlack(thread);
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
std::string setSchedule(pid_t thread, int policy, long slack) {
    sched_param param{};
    if (sched_setscheduler(thread, policy, &param) != 0)
        return std::string("refused: ") + std::strerror(errno);
    std::ofstream out(procPath(thread, "timerslack_ns"));
    out << slack << std::flush;
    if (!out) return "refused: its timer slack cannot be set from outside";
    return "";
}

// Waits for a beat of kStepPeriod from `phase` on, the way the servo thread does (a
// timed condition wait on the steady clock, which is the monotonic one), under the
// servo's schedule as it is at the start, and does nothing else, until destroyed.
class FloorThread {
public:
    FloorThread(pid_t servo, std::int64_t phase) {
        sched_param param{};
        sched_getparam(servo, &param);
        const int policy = sched_getscheduler(servo);
        long slack = timerSlack(servo);
        if (slack < 0) slack = kLibrarySlack; // unreadable only where the library's stands
        thread = std::thread([=] { run(policy, param, slack, phase); });
        while (id == 0) std::this_thread::yield();
    }
    ~FloorThread() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    FloorThread(const FloorThread &) = delete;
    FloorThread &operator=(const FloorThread &) = delete;

    pid_t threadId() const { return id; }

private:
    void run(int policy, sched_param param, long slack, std::int64_t phase) {
        prctl(PR_SET_TIMERSLACK, slack, 0, 0, 0);
        pthread_setschedparam(pthread_self(), policy, &param);
        const std::int64_t start =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count();
        std::int64_t next = phase + ((start - phase) / kStepPeriod + 1) * kStepPeriod;
        id = gettid();
        std::unique_lock<std::mutex> lock(mutex);
        for (; !stopping; next += kStepPeriod)
            wake.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(next)),
                            [this] { return stopping; });
    }

    std::atomic<pid_t> id{0}; // written once by the floor thread
    std::mutex mutex;         // guards `stopping`
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

// [%] of the processor time of every core that the host took while this ran.
class StolenTime {
public:
    StolenTime() : start(read()) {}
    double share() const {
        const std::vector<long long> end = read();
        long long all = 0;
        for (int i = 0; i < kProcStatTimes; ++i) all += end[i] - start[i];
        return all > 0 ? 100.0 * static_cast<double>(end[kStealField] - start[kStealField]) /
                             static_cast<double>(all)
                       : NAN;
    }

private:
    static std::vector<long long> read() {
        std::ifstream in("/proc/stat");
        std::string cpu;
        in >> cpu;
        std::vector<long long> times(kProcStatTimes, 0);
        for (long long &t : times) in >> t;
        return times;
    }
    const std::vector<long long> start;
};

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

// One wait per step deadline: the last of the thread's waits for each deadline (a wait
// cut short by a signal waits again for the same one). The steps a wake ran are what
// lies between its deadline and the next; they run back to back, so the period of the
// first is the time since the last wake, and of the others about nothing.
Figures figuresOf(const Wake *wakes, std::size_t count, pid_t thread) {
    std::vector<Wake> waits;
    for (std::size_t i = 0; i < count; ++i) {
        if (wakes[i].thread != thread) continue;
        if (!waits.empty() && waits.back().deadline == wakes[i].deadline)
            waits.back() = wakes[i];
        else
            waits.push_back(wakes[i]);
    }
    Figures f;
    for (std::size_t i = 0; i + 1 < waits.size(); ++i) {
        const long steps =
            std::lround(static_cast<double>(waits[i + 1].deadline - waits[i].deadline) /
                        static_cast<double>(kStepPeriod));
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

void runSchedule(const char *name, const ServoThread &servo) {
    const FloorThread floor(servo.id, servo.deadline + kStepPeriod / 2);
    const StolenTime stolen;
    palpix::bench::startRecordingWakes();
    const auto start = Clock::now();
    const long frames = framesFor(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    const std::chrono::duration<double> took = Clock::now() - start;
    const Wake *wakes = nullptr;
    const std::size_t count = palpix::bench::stopRecordingWakes(&wakes);
    const Figures f = figuresOf(wakes, count, servo.id);
    const Figures bare = figuresOf(wakes, count, floor.threadId());
    const bool realTime = sched_getscheduler(servo.id) == SCHED_FIFO;
    const double lateP99 = percentile(f.lateness, 0.99);
    const double periodP99 = percentile(f.periods, 0.99);
    const double floorP99 = percentile(bare.lateness, 0.99);
    const bool met = lateP99 <= kGoalLateness && periodP99 <= kGoalPeriod;
    std::printf("%-28s %-13s %5s %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %6.2f %7.3f %7.3f %8.2f%% "
                "%7.1f %6.1f %6.1f%s\n",
                name, scheduleOf(servo.id).c_str(), timerSlackText(servo.id).c_str(),
                percentile(f.lateness, 0.5), lateP99, percentile(f.lateness, 1.0),
                percentile(bare.lateness, 0.5), floorP99, percentile(bare.lateness, 1.0),
                lateP99 / floorP99, periodP99, percentile(f.periods, 1.0),
                share(f.multiStepWakes, f.wakes),
                f.span > 0 ? static_cast<double>(f.steps) / f.span : 0,
                static_cast<double>(frames) / took.count(), stolen.share(),
                !realTime ? ""
                : met     ? "  (goals met)"
                          : "  (goals missed)");
}

void printHeader() {
    std::printf("servo beat 1 ms; graphics: palpix haptic frames at %d x %d; %.0f s per schedule\n",
                kWindowSize, kWindowSize, seconds);
    std::printf("floor: a bare thread waiting for the same beat under the servo's schedule, "
                "at the same time\n");
    std::printf("goals, where real-time priority is had: lateness p99 <= %.1f ms, period p99 <= "
                "%.1f ms\n\n",
                kGoalLateness, kGoalPeriod);
    std::printf("%-28s %-13s %5s %23s %23s %6s %15s %9s %7s %6s %6s\n", "", "", "slack",
                "servo lateness [ms]", "floor lateness [ms]", "p99 /", "period [ms]", "wakes of",
                "steps", "frames", "stolen");
    std::printf("%-28s %-13s %5s %7s %7s %7s %7s %7s %7s %6s %7s %7s %9s %7s %6s %6s\n", "schedule",
                "policy", "[us]", "p50", "p99", "max", "p50", "p99", "max", "floor", "p99", "max",
                ">1 step", "per s", "per s", "[%]");
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1) seconds = std::atof(argv[1]);
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds per schedule, > 0]\n", argv[0]);
        return EXIT_FAILURE;
    }
    palpix::bench::startScene("palpix servo bench", kWindowSize);
    const ServoThread servo = findServoThread();
    printHeader();
    runSchedule("as the library asks", servo);
    const struct {
        const char *name;
        int policy;
        long slack; // [ns]
    } fromOutside[] = {
        {"as where real-time refused", SCHED_OTHER, kLibrarySlack},
        {"normal, default slack", SCHED_OTHER, kDefaultSlack},
    };
    for (const auto &schedule : fromOutside) {
        const std::string refused = setSchedule(servo.id, schedule.policy, schedule.slack);
        if (refused.empty())
            runSchedule(schedule.name, servo);
        else
            std::printf("%-28s %s\n", schedule.name, refused.c_str());
    }
    return EXIT_SUCCESS;
}
