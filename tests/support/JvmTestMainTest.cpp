// The embedded VM's main must turn every -Xcheck:jni report into a failure, in the
// test binary itself and in a death-test child.
#include "JvmTestMain.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using palpix::test::jniEnv;

// A class descriptor where FindClass expects an internal name: the VM resolves it,
// and -Xcheck:jni warns.
void findClassByDescriptor() {
    palpix::test::LocalFrame frame;
    jniEnv()->FindClass("Ljava/lang/Object;");
}

// Far more references than the frame was planned for, as a leak in a loop makes.
void overfillLocalFrame() {
    constexpr int kPlanned = 4;
    constexpr int kMade = 100;
    palpix::test::LocalFrame frame(kPlanned);
    for (int i = 0; i < kMade; ++i) jniEnv()->NewStringUTF("leak");
}

TEST(JvmTestMain, CleanJniCallsPass) {
    palpix::test::LocalFrame frame;
    EXPECT_NE(jniEnv()->FindClass("java/lang/Object"), nullptr);
}

// Run only by WarningFailsTheTest, each in a process of its own.
TEST(JvmTestMain, DISABLED_FindClassByDescriptor) { findClassByDescriptor(); }
TEST(JvmTestMain, DISABLED_OverfillLocalFrame) { overfillLocalFrame(); }

// The release of the JDK the VM came from: 17 for "17.0.15", 25 for "25".
int jdkRelease() {
    palpix::test::LocalFrame frame;
    JNIEnv *env = jniEnv();
    jclass system = env->FindClass("java/lang/System");
    jmethodID getProperty =
        env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    auto version = static_cast<jstring>(
        env->CallStaticObjectMethod(system, getProperty, env->NewStringUTF("java.version")));
    if (env->ExceptionCheck() || version == nullptr) {
        env->ExceptionClear();
        ADD_FAILURE() << "no java.version";
        return 0;
    }
    const char *text = env->GetStringUTFChars(version, nullptr);
    const int release = std::atoi(text);
    env->ReleaseStringUTFChars(version, text);
    return release;
}

struct Misuse {
    const char *test;     // the disabled test that commits it
    const char *vmReport; // the start of what -Xcheck:jni prints for it
    int lastReportingJdk; // the newest release known to report it; 0: every release
};

// Every JDK reports a class descriptor given to FindClass. JDK 17 checks a local frame's
// capacity, JDK 25 does not (the footprint tests count references themselves).
constexpr Misuse kMisuses[] = {
    {"DISABLED_FindClassByDescriptor", "WARNING in native method: JNI FindClass", 0},
    {"DISABLED_OverfillLocalFrame", "WARNING: JNI local refs:", 17},
};

struct ChildRun {
    int status;
    std::string output;
};

ChildRun runOwnTest(const char *test) {
    char self[PATH_MAX] = {};
    EXPECT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string command = std::string(self) +
                          " --gtest_also_run_disabled_tests --gtest_filter=JvmTestMain." + test +
                          " 2>&1";
    FILE *run = popen(command.c_str(), "r");
    if (run == nullptr) return {-1, "popen failed"};
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, run) != nullptr) output += chunk;
    return {pclose(run), output};
}

// Whatever -Xcheck:jni prints for a misuse fails the test that made it; each JDK reports
// at least the misuses it is known to.
TEST(JvmTestMain, WarningFailsTheTest) {
    const int release = jdkRelease();
    for (const Misuse &misuse : kMisuses) {
        SCOPED_TRACE(std::string(misuse.test) + " on JDK " + std::to_string(release));
        const ChildRun run = runOwnTest(misuse.test);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
        const bool reported = run.output.find(misuse.vmReport) != std::string::npos;
        if (misuse.lastReportingJdk == 0 || release <= misuse.lastReportingJdk) {
            EXPECT_TRUE(reported) << "this JDK's -Xcheck:jni reports it\n" << run.output;
        }
        const bool failed =
            WEXITSTATUS(run.status) != 0 &&
            run.output.find("-Xcheck:jni report(s) during this test") != std::string::npos &&
            run.output.find(std::string("[  FAILED  ] JvmTestMain.") + misuse.test) !=
                std::string::npos;
        EXPECT_EQ(failed, reported) << run.output;
    }
}

TEST(JvmTestMain, WarningEndsADeathTestChild) {
    EXPECT_EXIT(
        {
            findClassByDescriptor();
            std::exit(0);
        },
        ::testing::ExitedWithCode(palpix::test::kJniCheckStatus), "WARNING in native method");
}

} // namespace
