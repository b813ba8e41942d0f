#include "bridge/ExitHold.h"

#include "bridge/ProcessEnd.h"

namespace {

constexpr char kClassName[] = PALPIX_HOST_PACKAGE_PATH "/ExitHold";
// JNINativeMethod takes its texts as char *.
char methodName[] = "holdDeviceThread";
char methodSignature[] = "()V";

// ExitHold.holdDeviceThread(), static.
void JNICALL holdDeviceThread(JNIEnv *, jclass) { holdDeviceThreadForExit(); }

} // namespace

void offerExitHold(JNIEnv *env) {
    jclass exitHold = env->FindClass(kClassName);
    if (exitHold == nullptr) {
        env->ExceptionClear(); // NoClassDefFoundError: a host without the hook
        return;
    }
    const JNINativeMethod method{methodName, methodSignature,
                                 reinterpret_cast<void *>(holdDeviceThread)};
    if (env->RegisterNatives(exitHold, &method, 1) != JNI_OK) env->ExceptionClear();
    env->DeleteLocalRef(exitHold);
}
