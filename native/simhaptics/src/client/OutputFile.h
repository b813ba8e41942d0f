// A file the simulated device writes (the journal, the recording). Opening never waits
// on a FIFO without a reader, and every write failure is seen: the first one is one
// line on standard error, and the file is written no more. Client thread.
#pragma once

#include <cstddef>
#include <string>

namespace simhaptics {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { close(); }
    // Moved, never copied: one owner closes the file.
    OutputFile(OutputFile &&other) noexcept;
    OutputFile &operator=(OutputFile &&other) noexcept;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Starts `file`, emptied first; `what` names it in the failure line ("journal").
    // False when it cannot be opened for writing.
    bool open(const std::string &file, const char *what);
    void close();
    const std::string &name() const { return fileName; } // empty when not open
    bool writing() const { return fd >= 0; }

    // Writes all of `text`; after a failure, nothing more.
    void write(const char *text, std::size_t length);

private:
    int fd = -1;
    std::string fileName;
    const char *purpose = "";
};

} // namespace simhaptics
