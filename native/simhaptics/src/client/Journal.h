// The journal (PALPIX_SIM_TRACE): one line per toolkit call, its name, its arguments
// separated by single blanks, constants by name, numbers as %g, handles as small
// counters, and ` = RESULT` at the end; plus `surface ...` and `event ...` lines.
// Written and flushed line by line, so that a process ending through exit keeps all
// of it, and free of addresses and wall-clock times, so that runs compare byte for byte.
// Lines are built without the heap, since the client's event callbacks query the
// device through journalled calls. Client thread only.
#pragma once

#include <HD/hd.h>
#include <HL/hl.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace simhaptics {

// One journal line, in a fixed buffer: words past its end are cut.
class JournalLine {
public:
    explicit JournalLine(const char *first);

    JournalLine &word(const char *text);
    JournalLine &number(double value);   // as %g
    JournalLine &fixed(double value);    // as %.6f, never "-0.000000"
    JournalLine &count(long long value); // a handle, an id, a size
    JournalLine &constant(HLenum value); // HL_TOUCHWORKSPACE, ... or 0x....
    JournalLine &error(HDerror code);    // HD_SUCCESS, ... or 0x....
    JournalLine &object(HLuint object);  // HL_OBJECT_ANY or the id
    JournalLine &result() { return word("="); }

    const char *text() const { return buffer; }

private:
    void append(const char *text, std::size_t length);

    static constexpr std::size_t kCapacity = 512;
    char buffer[kCapacity];
    std::size_t used = 0;
};

class Journal {
public:
    Journal() = default;
    ~Journal() { close(); }
    // Moved, never copied: one owner closes the file.
    Journal(Journal &&other) noexcept;
    Journal &operator=(Journal &&other) noexcept;
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    // Starts the journal in `file`, emptied first; false when it cannot be written.
    bool open(const std::string &file);
    void close();
    const std::string &file() const { return fileName; }

    // Writes the line and a line end, when the journal is open.
    void write(const JournalLine &line);

private:
    std::FILE *out = nullptr;
    std::string fileName;
};

} // namespace simhaptics
