// The library's entry: the host's native init, which binds to the host, starts the
// device under the host's monitor and then runs the GLUT frame loop on the host's thread.
#pragma once

#include "scene/HapticScene.h"

#include <jni.h>

#include <memory>

// Makes the scene a start begins with; the exported init uses createScene.
using SceneFactory = std::unique_ptr<palpix::HapticScene> (*)();

// What init does, with the scene made by `makeScene` after binding; width and height
// [px] are the window's first size. Returns only after a failed start; after a
// successful one the frame loop runs on the calling thread until the process ends.
void startDriver(JNIEnv *env, jobject host, jint width, jint height, SceneFactory makeScene);

// HapticDevice.init(int width, int height) of the host package; the library's only export.
extern "C" JNIEXPORT void JNICALL PALPIX_JNI_INIT(JNIEnv *env, jobject host, jint width,
                                                  jint height);
