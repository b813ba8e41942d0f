// A file the device writes into a FIFO whose reader stops reading: no write waits, only
// whole lines are lost, they are counted and marked where writing resumes, and the count
// is said in one line at the end; a reader that has gone ends the file, not the process.
#include "outputs/OutputFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace simhaptics {
namespace {

constexpr unsigned kHangGuard = 60; // [s] a write that waits fails the run by SIGALRM

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("simhaptics-outputfile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        fifo = (folder / "fifo").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // A reader that keeps the FIFO open and reads only when the test says so.
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        ::alarm(kHangGuard);
    }
    void TearDown() override {
        ::alarm(0);
        if (reader >= 0) ::close(reader);
        std::filesystem::remove_all(folder);
    }

    // Reads until the writer has closed the FIFO, blocking.
    std::string readToEnd() {
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
        std::string text;
        char chunk[1 << 16];
        for (ssize_t got; (got = ::read(reader, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<std::size_t>(got));
        return text;
    }

    std::filesystem::path folder;
    std::string fifo;
    int reader = -1;
};

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (!text.empty() && text.back() != '\n') lines.pop_back(); // cut at the end: not a line
    return lines;
}

TEST_F(OutputFileTest, AStalledReaderLosesWholeLinesCountedMarkedAndSaid) {
    // Far more than the pipe and the buffer hold together: about 2 MiB.
    constexpr long kStalledLines = 200000;
    constexpr long kLaterLines = 20000;
    ::testing::internal::CaptureStderr();
    std::string written;
    {
        OutputFile out;
        ASSERT_TRUE(out.open(fifo, "journal"));
        for (long i = 0; i < kStalledLines; ++i) {
            const std::string line = "line " + std::to_string(i) + "\n";
            out.write(line.data(), line.size()); // returns, though nobody reads
        }
        // The reader comes back while more is written.
        std::thread reading([&] { written = readToEnd(); });
        for (long i = 0; i < kLaterLines; ++i) {
            const std::string line = "later " + std::to_string(i) + "\n";
            out.write(line.data(), line.size());
        }
        out.close();
        reading.join();
    }
    const std::string said = ::testing::internal::GetCapturedStderr();

    // Each line written has its place in one count: "line i" is i, "later j" is
    // kStalledLines + j. Lines come whole and in order; a gap follows its mark.
    long next = 0;      // the place expected next
    long gapMarked = 0; // by the mark just read
    long received = 0, marks = 0;
    for (const std::string &line : linesOf(written)) {
        SCOPED_TRACE(line);
        unsigned long long count = 0;
        long number = 0;
        char rest[128] = "";
        if (std::sscanf(line.c_str(), "# %llu %127[^\n]", &count, rest) == 2) {
            EXPECT_STREQ(rest, "lines lost here: nobody read them in time");
            EXPECT_EQ(gapMarked, 0) << "one mark a gap";
            gapMarked = static_cast<long>(count);
            ++marks;
        } else if (std::sscanf(line.c_str(), "line %ld", &number) == 1) {
            EXPECT_EQ(line, "line " + std::to_string(number));
            EXPECT_EQ(number, next + gapMarked);
            next = number + 1;
            gapMarked = 0;
            ++received;
        } else {
            ASSERT_EQ(std::sscanf(line.c_str(), "later %ld", &number), 1) << "a whole line";
            EXPECT_EQ(line, "later " + std::to_string(number));
            EXPECT_EQ(kStalledLines + number, next + gapMarked);
            next = kStalledLines + number + 1;
            gapMarked = 0;
            ++received;
        }
    }
    EXPECT_GE(marks, 1);
    EXPECT_GT(received, 60000) << "the buffer keeps about 1 MiB while the reader stalls";
    // Whatever the reader did not get is counted, also what was still kept at the close.
    const long unwritten = kStalledLines + kLaterLines - received;
    EXPECT_EQ(said, "palpix-sim: " + fifo + ": " + std::to_string(unwritten) +
                        " lines of the journal were not written: nobody read them in time\n");
}

TEST_F(OutputFileTest, AReaderThatHasGoneEndsTheFileNotTheProcess) {
    ::testing::internal::CaptureStderr();
    OutputFile out;
    ASSERT_TRUE(out.open(fifo, "recording"));
    ::close(reader);
    reader = -1;
    const char line[] = "0,0,0\n";
    out.write(line, sizeof line - 1); // a SIGPIPE would end this test's process here
    out.write(line, sizeof line - 1);
    EXPECT_FALSE(out.writing());
    out.close();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "palpix-sim: " + fifo +
                  ": cannot be written (Broken pipe): the recording stops here\n");
}

} // namespace
} // namespace simhaptics
