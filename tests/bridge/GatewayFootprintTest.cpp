// The per-frame work and the report path run for the life of the process inside one
// native call: they must leave the VM's local references and the heap as they found
// them. Its own binary, since it counts every allocation of the process's main thread.
#include "AllocationCounter.h"
#include "JavaObjects.h"
#include "JvmTestMain.h"
#include "bridge/JavaGateway.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace palpix::test;

constexpr int kRounds = 100000;
constexpr int kWarmUpRounds = 5000; // lets the VM compile the listener and settle
// -Xcheck:jni warns as soon as a local frame holds more references than planned (plus
// a slack of a few dozen), so a leak of one reference per round shows within rounds.
constexpr jint kPlannedReferences = 8;
constexpr char kListenerSignature[] = "(L" PALPIX_HOST_PACKAGE_PATH "/HapticListener;)V";

class Footprint : public ::testing::Test {
protected:
    LocalFrame setUpFrame;
    jobject listener = newObject(std::string(kTestPackagePath) + "RecordingListener");
    jobject host =
        newObject(std::string(kTestPackagePath) + "GatewayHost", kListenerSignature, listener);
    jstring command = javaString(u"change");
    jstring args = javaString(u"square \u20AC\U0001F600");
    Message incoming{};
    Message report{};

    void SetUp() override {
        bindJava(jniEnv(), host);
        fillMessage(report, -7, "position", "0.250000 0.750000");
    }

    // The host's side: one command pending, as a Java thread writes it.
    void postCommand(jint id) {
        JNIEnv *env = jniEnv();
        env->SetObjectField(host, javaBindings.commandFieldID, command);
        env->SetObjectField(host, javaBindings.argsFieldID, args);
        env->SetIntField(host, javaBindings.IDFieldID, id);
        env->SetBooleanField(host, javaBindings.messageReadyFieldID, JNI_TRUE);
    }

    // The library's side of one frame, then one report.
    void frameAndReport() {
        enterHostMonitor();
        if (!readHostFlag(javaBindings.disposeFieldID) &&
            readHostFlag(javaBindings.messageReadyFieldID)) {
            readIncomingMessage(incoming);
        }
        exitHostMonitor();
        sendMessage(&report);
    }
};

TEST_F(Footprint, CounterSeesAnAllocatingJniCall) {
    if (!AllocationCounter::available()) GTEST_SKIP() << "allocations cannot be counted here";
    // Under -Xcheck:jni the VM hands out a guarded copy of the string's bytes.
    const AllocationCounter counter;
    const char *bytes = jniEnv()->GetStringUTFChars(command, nullptr);
    jniEnv()->ReleaseStringUTFChars(command, bytes);
    EXPECT_GT(counter.count(), 0);
}

TEST_F(Footprint, FramesAndReportsAllocateNothingAndKeepNoReference) {
    LocalFrame planned(kPlannedReferences);
    for (int round = 0; round < kWarmUpRounds && jniCheckReports() == 0; ++round) {
        postCommand(round);
        frameAndReport();
    }
    const int reportsBefore = jniCheckReports();
    const AllocationCounter counter;
    long allocatedByLibrary = 0; // the host's writes of its fields are not the library's
    for (int round = 0; round < kRounds; ++round) {
        postCommand(round);
        const long before = counter.count();
        frameAndReport();
        allocatedByLibrary += counter.count() - before;
        ASSERT_EQ(jniCheckReports(), reportsBefore) << "local references grew by round " << round;
    }
    if (AllocationCounter::available()) {
        EXPECT_EQ(allocatedByLibrary, 0) << "heap allocations on the frame and report path";
    }
    EXPECT_EQ(incoming.ID, kRounds - 1);
    EXPECT_EQ(intField(listener, "count"), kWarmUpRounds + kRounds);
    EXPECT_FALSE(booleanField(host, "messageReady"));
}

} // namespace
