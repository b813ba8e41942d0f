// The native side of the host's shutdown hook (ExitHold in the host package): before a
// System.exit, or a signal that the VM ends on, reaches the C library's exit handlers,
// the device thread is held at a pause point (bridge/ProcessEnd.h).
#pragma once

#include <jni.h>

// Device thread, as init begins: gives the host package's ExitHold its native method,
// registered rather than exported, so that init stays the library's one export. A host
// without the class (the bare contract) goes without the hook.
void offerExitHold(JNIEnv *env);
