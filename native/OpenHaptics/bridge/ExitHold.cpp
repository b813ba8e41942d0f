#include "bridge/ExitHold.h"

#include "bridge/ProcessEnd.h"

namespace {

constexpr char kClassName[] = PALPIX_HOST_PACKAGE_PATH "/ExitHold";
constexpr char kMethodName[] = "holdDeviceThread";
constexpr char kMethodSignature[] = "()V";

// ExitHold.holdDeviceThread(), static.
void JNICALL holdDeviceThread(JNIEnv *, jclass) { holdDeviceThreadForExit(); }

} // namespace

void offerExitHold(JNIEnv *env) {
    jclass exitHold = env->FindClass(kClassName);
    if (exitHold == nullptr) {
        env->ExceptionClear(); // NoClassDefFoundError: a host without the hook
        return;
    }
    // JNINativeMethod takes its texts unconst; the VM only reads them.
    const JNINativeMethod method{const_cast<char *>(kMethodName),
                                 const_cast<char *>(kMethodSignature),
                                 reinterpret_cast<void *>(holdDeviceThread)};
    if (env->RegisterNatives(exitHold, &method, 1) != JNI_OK) env->ExceptionClear();
    env->DeleteLocalRef(exitHold);
}
