#include "settings/PathFile.h"

#include "outputs/QuotedValue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace simhaptics {

namespace {

constexpr char kMessagePrefix[] = "palpix-sim: ";

// [bytes] the longest path file read: some two million points. Anything longer is
// refused unread rather than held in memory.
constexpr std::size_t kMostPathBytes = std::size_t{64} << 20;
constexpr char kMostPathSize[] = "64 MiB";

// Reads all of `fd` into `text`, at most `most` bytes; false on a read error or when
// there is more.
bool readAtMost(int fd, std::size_t most, std::string *text, bool *tooLong) {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (text->size() + static_cast<std::size_t>(got) > most) {
            *tooLong = true;
            return false;
        }
        text->append(chunk, static_cast<std::size_t>(got));
    }
}

} // namespace

bool readStylusPath(const std::string &file, StylusPath *path, std::string *error) {
    // Non-blocking, so that a FIFO without a writer is refused at once, not waited for.
    const std::string shown = quotedValue(file);
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = kMessagePrefix + shown + ": cannot be read";
        return false;
    }
    struct stat about {};
    std::string text;
    bool tooLong = false;
    bool read = false;
    if (::fstat(fd, &about) != 0) {
        *error = kMessagePrefix + shown + ": cannot be read";
    } else if (!S_ISREG(about.st_mode)) {
        *error = kMessagePrefix + shown + ": not a regular file";
    } else if (static_cast<unsigned long long>(about.st_size) > kMostPathBytes) {
        tooLong = true;
    } else {
        read = readAtMost(fd, kMostPathBytes, &text, &tooLong);
        if (!read && !tooLong) *error = kMessagePrefix + shown + ": cannot be read";
    }
    ::close(fd);
    if (tooLong) *error = kMessagePrefix + shown + ": longer than " + kMostPathSize;
    return read && StylusPath::parse(text, shown, path, error);
}

} // namespace simhaptics
