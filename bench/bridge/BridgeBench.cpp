// The gateway's cost over the bare JNI calls it makes: one frame's bridge work (take
// the monitor, read dispose and messageReady, release) and one report through
// sendMessage (two strings, the upcall, two deletes). The bare calls are the floor,
// timed in the same run, in alternating batches, so that both see the same machine;
// the fastest batch of each counts. Prints gateway / floor per work (goal: <= 1.2).
#include "bridge/JavaGateway.h"

#include <jni.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr double kGoalRatio = 1.2;
constexpr int kBatches = 31;          // alternating pairs of batches per work
constexpr int kFrameRounds = 200000;  // per batch: a few milliseconds
constexpr int kReportRounds = 20000;  // per batch: a few milliseconds
constexpr int kWarmUpReports = 50000; // lets the VM compile the listener first
// The gateway tests' host, with no command pending: a frame's usual case.
constexpr char kHostClass[] = "palpix/bridge/test/GatewayHost";
constexpr char kHostConstructor[] = "(L" PALPIX_HOST_PACKAGE_PATH "/HapticListener;)V";
constexpr char kListenerClass[] = "palpix/bridge/test/RecordingListener";

// Main thread only: the VM and the bound host, made before any batch runs.
JNIEnv *env = nullptr;
Message report{};
volatile int flagSink = 0; // keeps the flag reads

// An instance of `className` made with the constructor of `signature`; ends the run when
// it cannot be made.
template <typename... Args>
jobject newObject(const char *className, const char *signature, Args... args) {
    jclass type = env->FindClass(className);
    jmethodID constructor = type ? env->GetMethodID(type, "<init>", signature) : nullptr;
    jobject object = constructor ? env->NewObject(type, constructor, args...) : nullptr;
    if (object == nullptr) {
        std::fprintf(stderr, "could not make a %s\n", className);
        std::exit(EXIT_FAILURE);
    }
    return object;
}

void startVm() {
    std::string classPath = std::string("-Djava.class.path=") + PALPIX_BENCH_CLASS_PATH;
    JavaVMOption options[] = {{const_cast<char *>(classPath.c_str()), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = 1;
    args.options = options;
    JavaVM *vm = nullptr;
    void *created = nullptr;
    if (JNI_CreateJavaVM(&vm, &created, &args) != JNI_OK) {
        std::fprintf(stderr, "could not create the Java VM\n");
        std::exit(EXIT_FAILURE);
    }
    env = static_cast<JNIEnv *>(created);
    jobject listener = newObject(kListenerClass, "()V");
    jobject host = newObject(kHostClass, kHostConstructor, listener);
    bindJava(env, host); // the host and listener stay local references of main
    fillMessage(report, 1, "position", "0.250000 0.750000");
    for (int i = 0; i < kWarmUpReports; ++i) sendMessage(&report);
}

void frameThroughGateway() {
    enterHostMonitor();
    flagSink = readHostFlag(javaBindings.disposeFieldID);
    flagSink = readHostFlag(javaBindings.messageReadyFieldID);
    exitHostMonitor();
}

void frameBare() {
    const JavaBindings &b = javaBindings;
    if (env->MonitorEnter(b.host) != JNI_OK) std::abort();
    flagSink = env->GetBooleanField(b.host, b.disposeFieldID);
    flagSink = env->GetBooleanField(b.host, b.messageReadyFieldID);
    if (env->MonitorExit(b.host) != JNI_OK) std::abort();
}

void reportThroughGateway() { sendMessage(&report); }

void reportBare() {
    const JavaBindings &b = javaBindings;
    jstring command = env->NewStringUTF(report.command);
    jstring args = env->NewStringUTF(report.args);
    env->CallVoidMethod(b.listener, b.addMessageMethodID, command, args, jint{report.ID});
    if (env->ExceptionCheck()) std::abort();
    env->DeleteLocalRef(command);
    env->DeleteLocalRef(args);
}

double batchNanoseconds(void (*work)(), int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

struct Work {
    const char *name;
    void (*gateway)();
    void (*bare)();
    int rounds;
};

constexpr Work kWorks[] = {
    {"frame: monitor, dispose, messageReady", frameThroughGateway, frameBare, kFrameRounds},
    {"report: sendMessage", reportThroughGateway, reportBare, kReportRounds}};

} // namespace

int main() {
    startVm();
    std::printf("%-40s %12s %12s %8s\n", "work", "gateway[ns]", "bare[ns]", "ratio");
    for (const Work &work : kWorks) {
        double gateway = std::numeric_limits<double>::infinity(); // [ns] per round
        double bare = std::numeric_limits<double>::infinity();    // [ns] per round
        for (int batch = 0; batch < kBatches; ++batch) {
            bare = std::min(bare, batchNanoseconds(work.bare, work.rounds));
            gateway = std::min(gateway, batchNanoseconds(work.gateway, work.rounds));
        }
        const double ratio = gateway / bare;
        std::printf("%-40s %12.1f %12.1f %8.3f%s\n", work.name, gateway, bare, ratio,
                    ratio <= kGoalRatio ? "" : "  (over the goal)");
    }
    return 0;
}
