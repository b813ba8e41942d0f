// Binding to the host: every break of the contract ends the process with its own
// line and nothing else, and a whole contract binds every identifier.
#include "JavaObjects.h"
#include "JvmTestMain.h"
#include "bridge/JavaGateway.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace palpix::test;
using ::testing::ExitedWithCode;

constexpr int kFailureStatus = 255; // exit(-1)

// A nested class has a $ between its outer name and its own, so NoArgs is looked up as
// BindHosts$NoArgs under the test package.
std::string bindHost(const char *name) {
    return std::string(kTestPackagePath) + "BindHosts$" + name;
}

struct BrokenHost {
    const char *host; // a nested class of BindHosts
    const char *line; // all that standard error shows
};

void PrintTo(const BrokenHost &c, std::ostream *os) { *os << c.host; }

class BindFailure : public ::testing::TestWithParam<BrokenHost> {};

// Each row runs in a child process of its own, because a failed bind exits; the test process and
// its VM go on to the next row.
TEST_P(BindFailure, EndsWithTheStepsLineAlone) {
    const BrokenHost &c = GetParam();
    // The host's listener would print any report; the whole of standard error is
    // matched, so none reached it.
    EXPECT_EXIT(
        {
            LocalFrame frame;
            bindJava(jniEnv(), newObject(bindHost(c.host)));
        },
        ExitedWithCode(kFailureStatus), ::testing::StrEq(std::string(c.line) + "\n"));
}

// JNI looks up a field by name and signature together, so a field of the wrong type ends with the
// same line as an absent one: NoListener and ListenerAsObject expect the same text. The function
// at the end names each test after its host, so host names must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Hosts, BindFailure,
    ::testing::Values(BrokenHost{"NoInitFailed", "failed to find the initFailed field id"},
                      BrokenHost{"NoInitDone", "failed to find initDone field id"},
                      BrokenHost{"DisposeAsInt", "failed to find the disposeFieldID field id"},
                      BrokenHost{"NoMessageReady",
                                 "failed to find the messageReadyFieldID field id"},
                      BrokenHost{"CommandAsObject", "failed to find the commandFieldID field id"},
                      BrokenHost{"NoArgs", "failed to find the argsFieldID field id"},
                      BrokenHost{"IdAsLong", "failed to find the IDFieldID field id"},
                      BrokenHost{"NoListener", "failed to find hapticListener field id"},
                      BrokenHost{"ListenerAsObject", "failed to find hapticListener field id"},
                      BrokenHost{"NullListener", "failed to find hapticListener field id"}),
    [](const ::testing::TestParamInfo<BrokenHost> &row) { return row.param.host; });

TEST(Bind, WholeContractBindsEveryIdentifierAndTheListener) {
    LocalFrame frame;
    jobject host = newObject(bindHost("Complete"));
    bindJava(jniEnv(), host);
    const JavaBindings &b = javaBindings;
    EXPECT_EQ(b.env, jniEnv());
    // JNI references to one object may differ as pointers, so identity is asked of the VM.
    EXPECT_TRUE(jniEnv()->IsSameObject(b.host, host));
    // Field and method identifiers have different pointer types; as const void * one loop can
    // check them all.
    const void *identifiers[] = {b.initFailedFieldID,   b.initDoneFieldID, b.disposeFieldID,
                                 b.messageReadyFieldID, b.commandFieldID,  b.argsFieldID,
                                 b.IDFieldID,           b.notifyMethodID,  b.addMessageMethodID};
    for (const void *identifier : identifiers) EXPECT_NE(identifier, nullptr);
    jobject listener =
        objectField(host, "hapticListener", "L" PALPIX_HOST_PACKAGE_PATH "/HapticListener;");
    EXPECT_TRUE(jniEnv()->IsSameObject(b.listener, listener));
    // A failed JNI look-up leaves an exception pending; a completed bind must leave none.
    EXPECT_FALSE(jniEnv()->ExceptionCheck());
}

} // namespace
