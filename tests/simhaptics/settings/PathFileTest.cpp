// Reading a stylus path file: anything but a regular file of a sane size is refused at
// once, with the one line that names it; a good file is read.
#include "settings/PathFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace simhaptics {
namespace {

class PathFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("simhaptics-pathfile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string in(const char *name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

TEST_F(PathFileTest, RefusesAnythingButARegularFileOfASaneSizeAtOnce) {
    const std::string fifo = in("fifo"); // no writer: opening it for reading would block
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = in("huge.path"); // sparse: nothing is written to the disk
    { std::ofstream(huge) << "0 0 0 0\n"; }
    std::filesystem::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
    const std::string missing = in("missing.path");
    const std::string dir = folder.string();

    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {missing, "palpix-sim: " + missing + ": cannot be read"},
        {dir, "palpix-sim: " + dir + ": not a regular file"},
        {fifo, "palpix-sim: " + fifo + ": not a regular file"},
        {"/dev/zero", "palpix-sim: /dev/zero: not a regular file"},
        {huge, "palpix-sim: " + huge + ": longer than 64 MiB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        StylusPath path;
        std::string error;
        EXPECT_FALSE(readStylusPath(c.file, &path, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(PathFileTest, ReadsAGoodFile) {
    const std::string good = in("good.path");
    { std::ofstream(good) << "0 0.5 0 0\n"; }
    StylusPath path;
    std::string error;
    ASSERT_TRUE(readStylusPath(good, &path, &error)) << error;
    const Vec3 at = path.positionAt(10);
    EXPECT_EQ(at.x, 0.5);
    EXPECT_EQ(at.z, 0);
}

} // namespace
} // namespace simhaptics
