// The one Java VM of a test binary, created before the first test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace palpix::test {

class EmbeddedJvm : public ::testing::Environment {
public:
    explicit EmbeddedJvm(std::string classPath);
    // Creates the VM with -Xcheck:jni; a VM can be created once per process.
    void SetUp() override;

private:
    std::string classPath_;
};

} // namespace palpix::test
