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

TEST(JvmTestMain, WarningFailsTheTest) {
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    for (const char *test : {"DISABLED_FindClassByDescriptor", "DISABLED_OverfillLocalFrame"}) {
        std::string command = std::string(self) +
                              " --gtest_also_run_disabled_tests --gtest_filter=JvmTestMain." +
                              test + " 2>&1";
        FILE *run = popen(command.c_str(), "r");
        ASSERT_NE(run, nullptr);
        std::string output;
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, run) != nullptr) output += chunk;
        int status = pclose(run);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_NE(WEXITSTATUS(status), 0) << output;
        EXPECT_NE(output.find("-Xcheck:jni report(s) during this test"), std::string::npos)
            << output;
        EXPECT_NE(output.find(std::string("[  FAILED  ] JvmTestMain.") + test), std::string::npos)
            << output;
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
