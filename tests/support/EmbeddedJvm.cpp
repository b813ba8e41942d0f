#include "EmbeddedJvm.h"

#include "JniCheckWatch.h"
#include "JvmTestMain.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace palpix::test {
namespace {

// Small, so that a test can fill the heap in moments.
constexpr char kMaxHeapOption[] = "-Xmx64m";
// Test hosts load the library from the class path; JDK 24 and newer warn unless the
// caller may (JDK 17 accepts the option too).
constexpr char kNativeAccessOption[] = "--enable-native-access=ALL-UNNAMED";

// Written once by EmbeddedJvm::SetUp on the main thread, before any test runs.
JavaVM *vm = nullptr;
JNIEnv *mainEnv = nullptr;

} // namespace

JNIEnv *jniEnv() { return mainEnv; }
JavaVM *javaVm() { return vm; }

EmbeddedJvm::EmbeddedJvm(std::string classPath) : classPath_(std::move(classPath)) {}

void EmbeddedJvm::SetUp() {
    std::string classPathOption = "-Djava.class.path=" + classPath_;
    JavaVMOption options[] = {
        {const_cast<char *>(classPathOption.c_str()), nullptr},
        {const_cast<char *>("-Xcheck:jni"), nullptr},
        {const_cast<char *>(kMaxHeapOption), nullptr},
        {const_cast<char *>(kNativeAccessOption), nullptr},
        {const_cast<char *>("vfprintf"), reinterpret_cast<void *>(&JniCheckWatch::vmPrint)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    void *env = nullptr;
    jint status = JNI_CreateJavaVM(&vm, &env, &args);
    if (status != JNI_OK) {
        // Nothing can run without the VM.
        std::fprintf(stderr, "could not create the Java VM (status %d)\n",
                     static_cast<int>(status));
        std::exit(EXIT_FAILURE);
    }
    mainEnv = static_cast<JNIEnv *>(env);
}

} // namespace palpix::test
