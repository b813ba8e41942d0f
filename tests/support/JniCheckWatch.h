// Catches what -Xcheck:jni reports. Its warnings go to the VM's console output and
// leave the exit status alone, so the VM's output is routed through vmPrint, which
// spots them.
#pragma once

#include <gtest/gtest.h>

#include <jni.h>

#include <cstdarg>
#include <cstdio>

namespace palpix::test {

class JniCheckWatch : public ::testing::EmptyTestEventListener {
public:
    // In a death-test child a report ends the process at once with kJniCheckStatus,
    // since the parent only looks at the child's status and standard error.
    static void setDeathTestChild(bool child);

    // The VM's "vfprintf" hook: prints as the VM would, and notes reports.
    static jint JNICALL vmPrint(FILE *stream, const char *format, va_list args);

    // Fails the test that just ended if a report came during it.
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;

    // Reports that came outside any test (while the VM started, say).
    static int unattributedReports();
};

} // namespace palpix::test
