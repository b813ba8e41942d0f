// Reading a stylus path file: the one line a file that cannot be read gives.
#include "client/PathFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace simhaptics {
namespace {

// Checks readStylusPath on a missing file, on a folder and on a good one-line file: the first two
// must return false with the path named in the message, the last must give a position.
TEST(PathFileTest, AFileThatCannotBeReadIsNamed) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string missing = (folder / "simhaptics-no-such-path.txt").string();
    StylusPath path;
    std::string error;
    EXPECT_FALSE(readStylusPath(missing, &path, &error));
    EXPECT_EQ(error, "palpix-sim: " + missing + ": cannot be read");
    EXPECT_FALSE(readStylusPath(folder.string(), &path, &error));
    EXPECT_EQ(error, "palpix-sim: " + folder.string() + ": cannot be read");

    const std::string good = (folder / "simhaptics-good-path.txt").string();
    // The temporary stream closes at the end of this statement, so the line is written out before
    // it is read.
    std::ofstream(good) << "0 0.5 0 0\n";
    EXPECT_TRUE(readStylusPath(good, &path, &error)) << error;
    const Vec3 at = path.positionAt(10);
    EXPECT_EQ(at.x, 0.5);
    EXPECT_EQ(at.z, 0);
    std::remove(good.c_str());
}

} // namespace
} // namespace simhaptics
