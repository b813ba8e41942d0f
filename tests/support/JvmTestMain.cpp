// main() of a GoogleTest binary on an embedded Java VM (see JvmTestMain.h). Compiled
// into each test binary, so that PALPIX_JVM_CLASS_PATH is that binary's own.
#include "EmbeddedJvm.h"
#include "JniCheckWatch.h"

#include <gtest/gtest.h>

#include <cstdio>

#ifndef PALPIX_JVM_CLASS_PATH
#define PALPIX_JVM_CLASS_PATH ""
#endif

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A forked child of a process that holds a VM has none of the VM's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    palpix::test::JniCheckWatch::setDeathTestChild(
        !GTEST_FLAG_GET(internal_run_death_test).empty());
    ::testing::AddGlobalTestEnvironment(new palpix::test::EmbeddedJvm(PALPIX_JVM_CLASS_PATH));
    ::testing::UnitTest::GetInstance()->listeners().Append(new palpix::test::JniCheckWatch);
    int status = RUN_ALL_TESTS();
    if (int outside = palpix::test::JniCheckWatch::unattributedReports(); outside > 0) {
        std::fprintf(stderr, "%d -Xcheck:jni report(s) outside any test\n", outside);
        status = 1;
    }
    return status;
}
