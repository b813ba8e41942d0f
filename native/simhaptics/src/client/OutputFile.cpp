#include "client/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace simhaptics {

OutputFile::OutputFile(OutputFile &&other) noexcept
    : fd(std::exchange(other.fd, -1)), fileName(std::move(other.fileName)), purpose(other.purpose) {
}

OutputFile &OutputFile::operator=(OutputFile &&other) noexcept {
    if (this != &other) {
        close();
        fd = std::exchange(other.fd, -1);
        fileName = std::move(other.fileName);
        purpose = other.purpose;
    }
    return *this;
}

bool OutputFile::open(const std::string &file, const char *what) {
    close();
    // Non-blocking only while opening: a FIFO without a reader fails at once (ENXIO)
    // instead of holding hdInitDevice; writes then block as for any file.
    const int opened =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (opened < 0) return false;
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(opened);
        return false;
    }
    fd = opened;
    fileName = file;
    purpose = what;
    return true;
}

void OutputFile::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    fileName.clear();
}

void OutputFile::write(const char *text, std::size_t length) {
    while (fd >= 0 && length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            std::fprintf(stderr, "palpix-sim: %s: cannot be written (%s): the %s stops here\n",
                         fileName.c_str(), std::strerror(error), purpose);
            std::fflush(stderr);
            ::close(fd);
            fd = -1; // the name stays: the same setting does not start it again
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

} // namespace simhaptics
