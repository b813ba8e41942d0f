// Owns one JNI local reference and deletes it when it goes, so that a frame loop that
// never returns to Java leaves the VM's table of local references as it found it.
#pragma once

#include <jni.h>

class LocalRef {
public:
    LocalRef(JNIEnv *env, jobject ref) : env_(env), ref_(ref) {}
    ~LocalRef() { reset(); }
    LocalRef(const LocalRef &) = delete;
    LocalRef &operator=(const LocalRef &) = delete;

    jobject get() const { return ref_; }

    // Deletes the reference now, where the order of deletes matters.
    void reset() {
        if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

private:
    JNIEnv *env_;
    jobject ref_;
};
