// The per-frame work and the report path run for the life of the process inside one
// native call: they must leave the VM's local references and the heap as they found
// them. Its own binary, since it counts every allocation of the process's main thread.
//
// What the VM allocates inside NewStringUTF is counted apart: making a Java string may
// take a new region of the Java heap, whose collector keeps its books on that region in
// the C heap (JDK 25's G1 does, a growing array, twice in 10^5 reports). That is the Java
// heap's, not the library's, which must make two strings a report; the library's own code
// and every other JNI call it makes stay counted.
#include "AllocationCounter.h"
#include "JavaObjects.h"
#include "JvmTestMain.h"
#include "bridge/JavaGateway.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

namespace {

using namespace palpix::test;

constexpr int kRounds = 100000;
constexpr int kWarmUpRounds = 5000; // lets the VM compile the listener and settle
// Where -Xcheck:jni checks a frame's capacity (JDK 17 does), it warns as soon as a local
// frame holds more references than planned (plus a slack of a few dozen), so a leak of
// one reference per round shows within rounds; on every JDK the count at the end shows it.
constexpr jint kPlannedReferences = 8;
constexpr char kListenerSignature[] = "(L" PALPIX_HOST_PACKAGE_PATH "/HapticListener;)V";
constexpr int kStringsPerReport = 2; // command and args

// While it lives, the VM's NewStringUTF runs inside an AllocationCounter::Uncounted, whose
// tally it keeps. Installed through the tool interface's JNI function table, which every
// thread's JNIEnv shares; the VM's own table comes back at the end.
class StringAllocations {
public:
    StringAllocations() {
        EXPECT_EQ(jvmti()->GetJNIFunctionTable(&vmTable_), JVMTI_ERROR_NONE);
        vmNewStringUtf = vmTable_->NewStringUTF;
        jniNativeInterface counting = *vmTable_;
        counting.NewStringUTF = &newStringUtf;
        EXPECT_EQ(jvmti()->SetJNIFunctionTable(&counting), JVMTI_ERROR_NONE);
        reset();
    }
    ~StringAllocations() {
        EXPECT_EQ(jvmti()->SetJNIFunctionTable(vmTable_), JVMTI_ERROR_NONE);
        jvmti()->Deallocate(reinterpret_cast<unsigned char *>(vmTable_));
    }
    StringAllocations(const StringAllocations &) = delete;
    StringAllocations &operator=(const StringAllocations &) = delete;

    static void reset() { strings = allocations = 0; }
    // Main thread only.
    static inline long strings = 0;     // NewStringUTF calls
    static inline long allocations = 0; // the VM's allocations inside them

private:
    static jstring JNICALL newStringUtf(JNIEnv *env, const char *text) {
        const AllocationCounter::Uncounted vm;
        jstring made = vmNewStringUtf(env, text);
        allocations += vm.count();
        ++strings;
        return made;
    }
    static inline jstring(JNICALL *vmNewStringUtf)(JNIEnv *, const char *) = nullptr;
    jniNativeInterface *vmTable_ = nullptr;
};

class Footprint : public ::testing::Test {
protected:
    const StringAllocations strings;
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

TEST_F(Footprint, ReferenceCountSeesWhatAThreadKeeps) {
    constexpr int kKept = 3;
    const int before = localReferences();
    for (int i = 0; i < kKept; ++i) javaString(u"kept");
    EXPECT_EQ(localReferences(), before + kKept);
}

TEST_F(Footprint, FramesAndReportsAllocateNothingAndKeepNoReference) {
    LocalFrame planned(kPlannedReferences);
    for (int round = 0; round < kWarmUpRounds && jniCheckReports() == 0; ++round) {
        postCommand(round);
        frameAndReport();
    }
    const int reportsBefore = jniCheckReports();
    const int referencesBefore = localReferences();
    StringAllocations::reset();
    const AllocationCounter counter;
    long allocatedByLibrary = 0; // the host's writes of its fields are not the library's
    for (int round = 0; round < kRounds; ++round) {
        postCommand(round);
        const long before = counter.count();
        frameAndReport();
        allocatedByLibrary += counter.count() - before;
        ASSERT_EQ(jniCheckReports(), reportsBefore) << "local references grew by round " << round;
    }
    EXPECT_EQ(localReferences(), referencesBefore) << "local references kept";
    if (AllocationCounter::available()) {
        EXPECT_EQ(allocatedByLibrary, 0) << "heap allocations on the frame and report path";
    }
    // The strings counted apart are the reports' own, made by the library.
    EXPECT_EQ(StringAllocations::strings, long{kStringsPerReport} * kRounds);
    std::printf("the VM allocated %ld times inside NewStringUTF over %d reports\n",
                StringAllocations::allocations, kRounds);
    RecordProperty("vmAllocationsInNewStringUTF", static_cast<int>(StringAllocations::allocations));
    EXPECT_EQ(incoming.ID, kRounds - 1);
    EXPECT_EQ(intField(listener, "count"), kWarmUpRounds + kRounds);
    EXPECT_FALSE(booleanField(host, "messageReady"));
}

} // namespace
