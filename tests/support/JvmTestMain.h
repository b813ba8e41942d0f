// GoogleTest on an embedded Java VM.
//
// Usage: link the test binary with palpix::jvm_test_main (it brings main()) and name
// the jars the VM needs:
//     palpix_add_gtest(my_test SOURCES my_test.cpp LIBRARIES palpix::jvm_test_main ...)
//     palpix_jvm_class_path(my_test palpix_host my_test_jar)
// Before the first test, one VM is created with -Xcheck:jni, that class path and a
// 64 MB heap, from the libjvm of the JDK in PALPIX_TEST_JAVA_HOME (the build's JDK when
// unset; CTest sets it for each JDK), and death tests run in the "threadsafe" style (a fresh process and VM
// per death test). Tests reach the VM through jniEnv() on the main thread, or javaVm() to
// attach threads of their own.
//
// -Xcheck:jni reports on the VM's console output (standard output) and leaves the exit
// status alone. This main hands the VM a "vfprintf" hook, through which all of that
// output passes as it is printed: a "WARNING in native method", a "FATAL ERROR in
// native method" or a "WARNING: JNI local refs: ..." (a local frame holding more than
// its capacity and some slack, on the JDKs that check it) fails the test during which it was printed, or the
// whole run when printed outside a test. In a death-test child the report is written
// to standard error and the child ends at once with status kJniCheckStatus, so that
// the death test's exit check fails.
#pragma once

#include <jni.h>
#include <jvmti.h>

namespace palpix::test {

// Status of a death-test child that got a -Xcheck:jni report.
constexpr int kJniCheckStatus = 97;

// The environment of the main thread, which created the VM.
JNIEnv *jniEnv();
JavaVM *javaVm();

// How many -Xcheck:jni reports the VM has printed so far in this process, for a long
// loop to stop at the first one.
int jniCheckReports();

// The VM's tool interface, with the capability to tag objects; null (and a failure) when
// the VM offers none.
jvmtiEnv *jvmti();

// How many local references the main thread holds, in all its local frames, as the VM's
// heap walk finds them among its roots. -Xcheck:jni warns of a frame past its
// capacity on some JDKs only (17 does, 25 does not): this count holds on each.
int localReferences();

// A local frame for the references a test makes on the main thread, which never
// returns to Java and so never frees them on its own.
class LocalFrame {
public:
    explicit LocalFrame(jint capacity = kDefaultCapacity);
    ~LocalFrame();
    LocalFrame(const LocalFrame &) = delete;
    LocalFrame &operator=(const LocalFrame &) = delete;

private:
    static constexpr jint kDefaultCapacity = 64;
};

} // namespace palpix::test
