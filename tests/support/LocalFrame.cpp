/*
 * Ties a JNI local frame to a C++ scope: the destructor's pop frees its references.
 */
#include "JvmTestMain.h"

#include <gtest/gtest.h>

namespace palpix::test {

LocalFrame::LocalFrame(jint capacity) {
    EXPECT_EQ(jniEnv()->PushLocalFrame(capacity), JNI_OK) << "no room for a local frame";
}

LocalFrame::~LocalFrame() { jniEnv()->PopLocalFrame(nullptr); }

} // namespace palpix::test
