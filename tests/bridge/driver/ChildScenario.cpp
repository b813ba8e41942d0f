#include "ChildScenario.h"

#include "JvmTestMain.h"

#include <simhaptics/Simulator.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace palpix::test {

namespace {

constexpr unsigned int kChildTimeLimit = 20; // [s] far beyond any scenario's length
constexpr int kFrameClockSteps = 1;          // [1 ms steps per frame]

// A failure to reach the test jar is the test's own fault: say so and end the child.
void requireNoException(JNIEnv *env, const char *what) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    std::fprintf(stderr, "driver test: %s failed\n", what);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

std::string outputPath(const std::string &name) {
    // Named after the test process, so that runs side by side keep apart; a death
    // test's child is a child of that process.
    const bool inChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const long testProcess = inChild ? ::getppid() : ::getpid();
    return std::string(PALPIX_DRIVER_TEST_OUTPUT_DIR) + "/" + name + "-" +
           std::to_string(testProcess);
}

void beginChild(const std::string &timelinePath) {
    std::fflush(stdout);
    const int timeline =
        ::open(timelinePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (timeline < 0 || ::dup2(timeline, STDOUT_FILENO) < 0) {
        std::perror(timelinePath.c_str());
        std::_Exit(EXIT_FAILURE);
    }
    ::close(timeline);
    ::alarm(kChildTimeLimit);
}

void useSimulatedDevice(bool present, const std::string &journalPath) {
    simhaptics::shutdown();
    simhaptics::Settings settings;
    settings.deviceAbsent = !present;
    settings.traceFile = journalPath;
    settings.frameClockSteps = kFrameClockSteps;
    settings.wholeViewport = true; // the journal's coverage, of the whole view, tells the shape
    simhaptics::useSettings(settings);
}

namespace {

jobject makeScripted(const char *className, const char *script) {
    JNIEnv *env = jniEnv();
    jclass hostClass = env->FindClass(className);
    requireNoException(env, className);
    jmethodID construct = env->GetMethodID(hostClass, "<init>", "(Ljava/lang/String;)V");
    requireNoException(env, "finding ScriptedHost(String)");
    jstring scriptText = env->NewStringUTF(script);
    requireNoException(env, "making the script text");
    jobject host = env->NewObject(hostClass, construct, scriptText);
    requireNoException(env, "making the host");
    env->DeleteLocalRef(scriptText);
    env->DeleteLocalRef(hostClass);
    return host;
}

} // namespace

jobject makeHost(const char *script) {
    return makeScripted("palpix/drivertest/ScriptedHost", script);
}

jobject makeSessionHost(const char *script) {
    return makeScripted("palpix/drivertest/ScriptedSessionHost", script);
}

void joinHost(jobject host) {
    JNIEnv *env = jniEnv();
    jclass hostClass = env->GetObjectClass(host);
    jmethodID join = env->GetMethodID(hostClass, "join", "()V");
    requireNoException(env, "finding ScriptedHost.join");
    env->CallVoidMethod(host, join);
    requireNoException(env, "joining the host's script");
    env->DeleteLocalRef(hostClass);
}

void letHostGo() {
    JNIEnv *env = jniEnv();
    jclass hostClass = env->FindClass("palpix/drivertest/ScriptedHost");
    requireNoException(env, "finding ScriptedHost");
    jfieldID go = env->GetStaticFieldID(hostClass, "go", "Z");
    requireNoException(env, "finding ScriptedHost.go");
    env->SetStaticBooleanField(hostClass, go, JNI_TRUE);
    env->DeleteLocalRef(hostClass);
}

} // namespace palpix::test
