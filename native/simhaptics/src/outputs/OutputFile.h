// A file the simulated device writes (the journal, the recording). Nothing here waits
// on the file's reader: a FIFO without a reader fails to open at once, writes never
// block, and a reader that has gone raises no SIGPIPE. What a slow or stalled reader
// leaves unread waits in a bounded buffer; what does not fit there is dropped in whole
// lines, counted, marked in the file where writing resumes, and said in one line on
// standard error when the file is closed. The first write failure is one line on
// standard error, and the file is written no more.
//
// Threads: the client thread writes; an exit handler on any thread may close. Every
// call takes `mutex`, which is held only for calls that do not wait, and which an exit
// handler waits for only briefly.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace simhaptics {

// How long an exit handler waits for a lock of the client thread's: far longer than any
// call that does not wait, far shorter than a user waits for the process to end.
constexpr std::chrono::milliseconds kExitLockWait{500};

// `mutex` locked when it comes free within kExitLockWait, else not owned: for an exit
// handler, since the thread that holds it may be stopped in a call that waits after all
// (a write to a stalled network file).
std::unique_lock<std::mutex> lockForExit(std::mutex &mutex);

class OutputFile {
public:
    // The line that marks where lines were dropped, after their count.
    static constexpr char kLostMark[] = " lines lost here: nobody read them in time";
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20; // [bytes] left unread

    OutputFile() = default;
    ~OutputFile() { close(); }
    // Moved, never copied: one owner closes the file. Not while another thread uses it.
    OutputFile(OutputFile &&other) noexcept;
    OutputFile &operator=(OutputFile &&other) noexcept;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Starts `file`, emptied first; `what` names it in the failure line ("journal").
    // False when it cannot be opened for writing.
    bool open(const std::string &file, const char *what);
    // Writes what the reader takes at once, says how many lines it never got, and
    // closes.
    void close();
    // The same from an exit handler, unless the lock does not come free within
    // kExitLockWait (see lockForExit). The name stays.
    void closeAtExit();
    // Empty until opened and once closed, kept after a failure; client thread.
    const std::string &name() const { return fileName; }
    bool writing() const; // open, and no write has failed

    // Writes all of `text`, which is whole lines, or keeps what the reader does not take
    // yet; after a failure, nothing more.
    void write(const char *text, std::size_t length);

private:
    void finishLocked();
    void moveFrom(OutputFile &other);
    void put(const char *text, std::size_t length);
    void keep(const char *text, std::size_t length);
    void sendKept();
    std::size_t send(const char *text, std::size_t length); // what the reader took
    void fail(int error);
    void countLost(const char *text, std::size_t length);
    std::size_t keptLines() const;

    mutable std::mutex mutex; // guards everything below but `fileName`
    int fd = -1;
    bool pipe = false;    // a FIFO or a socket: a reader that has gone raises SIGPIPE
    std::string fileName; // client thread
    const char *purpose = "";
    std::unique_ptr<char[]> buffer; // kBufferSize bytes; kept text is [keptStart, keptEnd)
    std::size_t keptStart = 0;
    std::size_t keptEnd = 0;
    std::uint64_t unmarked = 0; // lines dropped since the last mark in the file
    std::uint64_t lost = 0;     // lines dropped since the file was opened
};

} // namespace simhaptics
