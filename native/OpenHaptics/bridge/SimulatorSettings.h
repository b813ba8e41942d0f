// The host's settings of the simulated device: a Java host's palpix.sim.* system properties,
// handed over on the device thread just before each session's init.
#pragma once

#include <jni.h>

// HapticDevice.useSimulatorSettings(String[] names, String[] values) of the host package,
// static: gives the simulated device these settings for the next device it opens, in place
// of those given before. A build against a vendor's toolkit ignores them, and says so once
// in the process (one line on standard error) when there are any.
extern "C" JNIEXPORT void JNICALL PALPIX_JNI_USE_SIMULATOR_SETTINGS(JNIEnv *env, jclass host,
                                                                    jobjectArray names,
                                                                    jobjectArray values);
