#include "bridge/ExitHold.h"

#include "bridge/ProcessEnd.h"

extern "C" JNIEXPORT void JNICALL PALPIX_JNI_EXIT_HOLD(JNIEnv *, jclass) {
    holdDeviceThreadForExit();
}
