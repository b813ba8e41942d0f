#include "EmbeddedJvm.h"

#include "JniCheckWatch.h"
#include "JvmTestMain.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace palpix::test {
namespace {

// Small, so that a test can fill the heap in moments.
constexpr char kMaxHeapOption[] = "-Xmx64m";
// Test hosts load the library from the class path; JDK 24 and newer warn unless the
// caller may (JDK 17 accepts the option too).
constexpr char kNativeAccessOption[] = "--enable-native-access=ALL-UNNAMED";

#ifndef PALPIX_BUILD_JAVA_HOME
#define PALPIX_BUILD_JAVA_HOME ""
#endif
constexpr char kJavaHomeVariable[] = "PALPIX_TEST_JAVA_HOME";
constexpr char kLibjvmInHome[] = "/lib/server/libjvm.so";

using CreateJavaVm = jint(JNICALL *)(JavaVM **, void **, void *);

// Nothing can run without the VM.
[[noreturn]] void cannotCreate(const std::string &what) {
    std::fprintf(stderr, "could not create the Java VM: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

// JNI_CreateJavaVM of the JDK in PALPIX_TEST_JAVA_HOME, else of the build's JDK: loaded
// at run time, so that one test binary runs on each JDK.
CreateJavaVm loadCreateJavaVm() {
    const char *chosen = std::getenv(kJavaHomeVariable);
    const std::string library =
        std::string(chosen != nullptr && *chosen != '\0' ? chosen : PALPIX_BUILD_JAVA_HOME) +
        kLibjvmInHome;
    void *jvm = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (jvm == nullptr) cannotCreate(dlerror());
    void *create = dlsym(jvm, "JNI_CreateJavaVM");
    if (create == nullptr) cannotCreate(library + " has no JNI_CreateJavaVM");
    return reinterpret_cast<CreateJavaVm>(create);
}

// Written once by EmbeddedJvm::SetUp on the main thread, before any test runs.
JavaVM *vm = nullptr;
JNIEnv *mainEnv = nullptr;

} // namespace

JNIEnv *jniEnv() { return mainEnv; }
JavaVM *javaVm() { return vm; }

jvmtiEnv *jvmti() {
    static jvmtiEnv *tools = [] {
        void *env = nullptr;
        if (vm->GetEnv(&env, JVMTI_VERSION_1_2) != JNI_OK) return static_cast<jvmtiEnv *>(nullptr);
        auto *made = static_cast<jvmtiEnv *>(env);
        jvmtiCapabilities wanted{};
        wanted.can_tag_objects = 1;
        if (made->AddCapabilities(&wanted) != JVMTI_ERROR_NONE)
            return static_cast<jvmtiEnv *>(nullptr);
        return made;
    }();
    EXPECT_NE(tools, nullptr) << "the VM offers no tool interface that can tag objects";
    return tools;
}

namespace {

constexpr jlong kCountedThreadTag = 1; // the thread whose references are counted

struct RootCount {
    int references = 0;
};

// Counts the counted thread's local references among the roots, and follows nothing.
jint JNICALL countLocalRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo *info, jlong,
                            jlong, jlong, jlong *, jlong *, jint, void *data) {
    if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && info->jni_local.thread_tag == kCountedThreadTag) {
        ++static_cast<RootCount *>(data)->references;
    }
    return 0;
}

} // namespace

int localReferences() {
    jvmtiEnv *tools = jvmti();
    if (tools == nullptr) return -1;
    jthread self = nullptr;
    EXPECT_EQ(tools->GetCurrentThread(&self), JVMTI_ERROR_NONE);
    EXPECT_EQ(tools->SetTag(self, kCountedThreadTag), JVMTI_ERROR_NONE);
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = &countLocalRoot;
    RootCount count;
    EXPECT_EQ(tools->FollowReferences(0, nullptr, nullptr, &callbacks, &count), JVMTI_ERROR_NONE);
    EXPECT_EQ(tools->SetTag(self, 0), JVMTI_ERROR_NONE);
    jniEnv()->DeleteLocalRef(self);
    return count.references - 1; // the walk saw the reference to this thread too
}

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
    jint status = loadCreateJavaVm()(&vm, &env, &args);
    if (status != JNI_OK) cannotCreate("status " + std::to_string(status));
    mainEnv = static_cast<JNIEnv *>(env);
}

} // namespace palpix::test
