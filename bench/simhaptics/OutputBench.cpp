// What a line of the journal or the recording costs through OutputFile, beside a bare
// write(2) of the same line to the same kind of file, timed in the same run: into a
// regular file, into a FIFO that is read (the write holds SIGPIPE back), and into a FIFO
// whose reader has stalled (the line is kept or dropped, and nothing waits). Batches
// alternate between the works; the fastest of each counts. No display needed.
#include "BatchTiming.h"
#include "outputs/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using simhaptics::OutputFile;
using simhaptics::bench::Timing;

constexpr int kBatches = 30;
constexpr int kLinesPerBatch = 20000;
constexpr char kLine[] = "hlGetDoublev HL_DEVICE_POSITION = 0.002400 0.000000 -0.300000\n";
constexpr std::size_t kLineLength = sizeof kLine - 1;

void check(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "output bench: %s\n", what);
    std::exit(EXIT_FAILURE);
}

// Reads and forgets all that comes into `fifo` as it comes, until told to stop.
class Drain {
public:
    explicit Drain(const std::string &fifo)
        : fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), thread([this] { run(); }) {
        check(fd >= 0, "the FIFO cannot be read");
        // Opened without waiting for a writer; then each read waits for the next line.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~Drain() {
        stopping = true;
        thread.join();
        ::close(fd);
    }

private:
    void run() {
        char chunk[1 << 16];
        while (!stopping)
            if (::read(fd, chunk, sizeof chunk) <= 0) std::this_thread::yield();
    }
    int fd;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

void row(const char *file, const char *work, double us, double floor) {
    std::printf("%-22s %-30s %12.3f %14.2f\n", file, work, us, us / floor);
    std::fflush(stdout); // before the line a file may give on standard error as it closes
}

// A bare write of each line beside OutputFile's, into `file`.
void compare(const char *label, const std::string &file) {
    OutputFile out;
    check(out.open(file, "journal"), "the output cannot be opened");
    const int bare = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    check(bare >= 0, "the file cannot be opened for the bare write");
    Timing floor, through;
    for (int batch = 0; batch < kBatches; ++batch) {
        floor.batch([&] { (void)!::write(bare, kLine, kLineLength); }, kLinesPerBatch);
        through.batch([&] { out.write(kLine, kLineLength); }, kLinesPerBatch);
    }
    ::close(bare);
    row(label, "write(2) (floor)", floor.best, floor.best);
    row(label, "OutputFile::write", through.best, floor.best);
}

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("output-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::printf("%-22s %-30s %12s %14s\n", "file", "work", "[us a line]", "ratio to floor");
    compare("regular file", (folder / "journal").string());
    const std::string fifo = (folder / "fifo").string();
    check(::mkfifo(fifo.c_str(), 0600) == 0, "no FIFO");
    {
        Drain reader(fifo);
        compare("FIFO, read", fifo);
    }
    {
        // Kept open, never read: the pipe and the buffer fill in the first batch.
        const int stalled = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        check(stalled >= 0, "the FIFO cannot be held");
        compare("FIFO, reader stalled", fifo);
        ::close(stalled);
    }
    std::filesystem::remove_all(folder);
    return EXIT_SUCCESS;
}
