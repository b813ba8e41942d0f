#include "outputs/OutputFile.h"

#include "outputs/LineText.h"
#include "outputs/QuotedValue.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

namespace simhaptics {

namespace {

// A write to a pipe whose reader has gone raises SIGPIPE, which ends a host that has not
// turned it off. Held back on this thread for the write, and taken if the write raised it.
ssize_t writeWithoutSigpipe(int fd, const char *text, std::size_t length) {
    sigset_t sigpipe;
    sigset_t before;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, &before);
    sigset_t pending;
    sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = ::write(fd, text, length);
    const int error = errno;
    if (written < 0 && error == EPIPE && !pendingBefore) {
        const timespec none{};
        sigtimedwait(&sigpipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return written;
}

// "# N lines lost here: ...", with its line end.
using LostMark = LineText<24 + sizeof OutputFile::kLostMark + 4>;

LostMark lostMark(std::uint64_t lines) {
    LostMark mark;
    mark.text("# ").whole(lines).text(OutputFile::kLostMark).text('\n');
    return mark;
}

std::size_t linesIn(const char *text, std::size_t length) {
    return static_cast<std::size_t>(std::count(text, text + length, '\n'));
}

// How often an exit handler tries a lock while it waits.
constexpr std::chrono::milliseconds kExitLockRetry{1};

} // namespace

// Tried again and again rather than a timed lock: a timed wait on a mutex is one call
// that some sanitizers do not know.
std::unique_lock<std::mutex> lockForExit(std::mutex &mutex) {
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    for (auto waited = std::chrono::milliseconds(0); !lock.owns_lock() && waited < kExitLockWait;
         waited += kExitLockRetry) {
        std::this_thread::sleep_for(kExitLockRetry);
        lock.try_lock();
    }
    return lock;
}

OutputFile::OutputFile(OutputFile &&other) noexcept { moveFrom(other); }

OutputFile &OutputFile::operator=(OutputFile &&other) noexcept {
    if (this != &other) {
        close();
        moveFrom(other);
    }
    return *this;
}

void OutputFile::moveFrom(OutputFile &other) {
    fd = std::exchange(other.fd, -1);
    pipe = other.pipe;
    fileName = std::move(other.fileName);
    other.fileName.clear();
    purpose = other.purpose;
    buffer = std::move(other.buffer);
    keptStart = std::exchange(other.keptStart, 0);
    keptEnd = std::exchange(other.keptEnd, 0);
    unmarked = std::exchange(other.unmarked, 0);
    lost = std::exchange(other.lost, 0);
}

bool OutputFile::open(const std::string &file, const char *what) {
    close();
    std::lock_guard<std::mutex> lock(mutex);
    // Non-blocking: a FIFO without a reader fails at once (ENXIO) instead of holding
    // hdInitDevice, and a reader that stops reading never stops the writer.
    const int opened =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (opened < 0) return false;
    struct stat about {};
    if (::fstat(opened, &about) != 0) {
        ::close(opened);
        return false;
    }
    if (!buffer) buffer.reset(new char[kBufferSize]);
    fd = opened;
    pipe = S_ISFIFO(about.st_mode) || S_ISSOCK(about.st_mode);
    fileName = file;
    purpose = what;
    keptStart = keptEnd = 0;
    unmarked = lost = 0;
    return true;
}

void OutputFile::close() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        finishLocked();
    }
    fileName.clear();
}

void OutputFile::closeAtExit() {
    const std::unique_lock<std::mutex> lock = lockForExit(mutex);
    if (lock.owns_lock()) finishLocked();
}

bool OutputFile::writing() const {
    std::lock_guard<std::mutex> lock(mutex);
    return fd >= 0;
}

void OutputFile::finishLocked() {
    if (fd < 0) return;
    sendKept();
    if (fd < 0) return; // failed, and said so
    const std::uint64_t unwritten = lost + keptLines();
    if (unwritten > 0) {
        std::fprintf(stderr,
                     "palpix-sim: %s: %llu line%s of the %s %s not written: nobody read them "
                     "in time\n",
                     quotedValue(fileName).c_str(), static_cast<unsigned long long>(unwritten),
                     unwritten == 1 ? "" : "s", purpose, unwritten == 1 ? "was" : "were");
        std::fflush(stderr);
    }
    ::close(fd);
    fd = -1;
}

void OutputFile::write(const char *text, std::size_t length) {
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0) return;
    sendKept();
    if (unmarked > 0) {
        const LostMark mark = lostMark(unmarked);
        // The mark waits until it fits, so that it stands just before the next line kept.
        if (keptEnd - keptStart + mark.size() > kBufferSize) {
            countLost(text, length);
            return;
        }
        unmarked = 0;
        put(mark.data(), mark.size());
    }
    put(text, length);
}

void OutputFile::put(const char *text, std::size_t length) {
    if (keptStart == keptEnd) {
        const std::size_t sent = send(text, length);
        text += sent;
        length -= sent;
    }
    if (fd >= 0 && length > 0) keep(text, length);
}

// Into the buffer behind what is kept already; only whole lines are dropped, so that
// the reader never gets half a line.
void OutputFile::keep(const char *text, std::size_t length) {
    if (keptEnd + length > kBufferSize && keptStart > 0) {
        std::memmove(buffer.get(), buffer.get() + keptStart, keptEnd - keptStart);
        keptEnd -= keptStart;
        keptStart = 0;
    }
    const std::size_t room = kBufferSize - keptEnd;
    std::size_t kept = length;
    if (length > room) {
        const char *end = text + room;
        while (end > text && end[-1] != '\n') --end;
        kept = static_cast<std::size_t>(end - text);
    }
    std::memcpy(buffer.get() + keptEnd, text, kept);
    keptEnd += kept;
    countLost(text + kept, length - kept);
}

void OutputFile::sendKept() {
    if (keptStart == keptEnd) return;
    keptStart += send(buffer.get() + keptStart, keptEnd - keptStart);
    if (keptStart == keptEnd) keptStart = keptEnd = 0;
}

std::size_t OutputFile::send(const char *text, std::size_t length) {
    std::size_t sent = 0;
    while (fd >= 0 && sent < length) {
        const ssize_t written = pipe ? writeWithoutSigpipe(fd, text + sent, length - sent)
                                     : ::write(fd, text + sent, length - sent);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break; // the reader is behind
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            break;
        }
        sent += static_cast<std::size_t>(written);
    }
    return sent;
}

void OutputFile::fail(int error) {
    std::fprintf(stderr, "palpix-sim: %s: cannot be written (%s): the %s stops here\n",
                 quotedValue(fileName).c_str(), std::strerror(error), purpose);
    std::fflush(stderr);
    ::close(fd);
    fd = -1; // the name stays: the same setting does not start it again
    keptStart = keptEnd = 0;
}

void OutputFile::countLost(const char *text, std::size_t length) {
    const std::size_t lines = linesIn(text, length);
    unmarked += lines;
    lost += lines;
}

std::size_t OutputFile::keptLines() const {
    return linesIn(buffer.get() + keptStart, keptEnd - keptStart);
}

} // namespace simhaptics
