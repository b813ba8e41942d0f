#include "JniCheckWatch.h"

#include "JvmTestMain.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace palpix::test {
namespace {

// The first lines of what -Xcheck:jni prints: a misused call, a fatal misuse, and a
// local frame holding more references than it was planned for.
constexpr const char *kReportMarks[] = {"WARNING in native method", "FATAL ERROR in native method",
                                        "WARNING: JNI local refs:"};
constexpr std::size_t kLineSize = 1024; // [bytes] enough for a report's first line

// Set by main before the VM exists.
bool deathTestChild = false;
// Written by whichever thread the VM prints on; read by the main thread between tests.
std::atomic<int> reports{0};
std::mutex firstReportMutex;
std::string firstReport; // guarded by firstReportMutex
// Main thread only.
int reportsAtTestStart = 0;
int attributedReports = 0;

bool isReport(const char *text) {
    for (const char *mark : kReportMarks) {
        if (std::strstr(text, mark) != nullptr) return true;
    }
    return false;
}

void noteReport(const char *text) {
    if (deathTestChild) {
        const char prefix[] = "-Xcheck:jni reported: ";
        ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
        ignored = write(STDERR_FILENO, text, std::strlen(text));
        (void)ignored;
        _exit(kJniCheckStatus);
    }
    std::lock_guard<std::mutex> lock(firstReportMutex);
    reports.fetch_add(1);
    if (firstReport.empty()) firstReport = text;
}

} // namespace

void JniCheckWatch::setDeathTestChild(bool child) { deathTestChild = child; }

jint JNICALL JniCheckWatch::vmPrint(FILE *stream, const char *format, va_list args) {
    char line[kLineSize];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    if (isReport(line)) noteReport(line);
    return std::vfprintf(stream, format, args);
}

void JniCheckWatch::OnTestStart(const ::testing::TestInfo &) {
    reportsAtTestStart = reports.load();
}

void JniCheckWatch::OnTestEnd(const ::testing::TestInfo &) {
    int during = reports.load() - reportsAtTestStart;
    attributedReports += during;
    if (during == 0) return;
    std::lock_guard<std::mutex> lock(firstReportMutex);
    ADD_FAILURE() << during
                  << " -Xcheck:jni report(s) during this test; one of them: " << firstReport;
    firstReport.clear();
}

int jniCheckReports() { return reports.load(); }

int JniCheckWatch::unattributedReports() { return reports.load() - attributedReports; }

} // namespace palpix::test
