// The native side of the host's shutdown hook (ExitHold in the host package): before a
// System.exit, or a signal that the VM ends on, reaches the C library's exit handlers,
// the device thread is held at a pause point (bridge/ProcessEnd.h).
#pragma once

#include <jni.h>

// ExitHold.holdDeviceThread() of the host package: a static native method.
extern "C" JNIEXPORT void JNICALL PALPIX_JNI_EXIT_HOLD(JNIEnv *env, jclass exitHold);
