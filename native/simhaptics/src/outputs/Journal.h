// The journal (PALPIX_SIM_TRACE): one line per toolkit call, its name, its arguments
// separated by single blanks, constants by name, numbers as %g, handles as small
// counters, and ` = RESULT` at the end; plus `surface ...` and `event ...` lines.
// Written line by line with no buffer of its own (only what a slow reader has not taken
// yet waits, in OutputFile's), so that a process ending through exit keeps all of it,
// and free of addresses and wall-clock times, so that runs compare byte for byte.
// Lines are built without the heap, since the client's event callbacks query the
// device through journalled calls. Client thread, and closeAtExit on any.
#pragma once

#include "outputs/LineText.h"
#include "outputs/OutputFile.h"

#include <HD/hd.h>
#include <HL/hl.h>

#include <cstddef>
#include <string>

namespace simhaptics {

// One journal line, its words separated by single blanks, in a fixed buffer: words
// past its end are cut.
class JournalLine {
public:
    explicit JournalLine(const char *first) : line(first) {}

    JournalLine &word(const char *text);
    JournalLine &number(double value);   // as %g
    JournalLine &fixed(double value);    // as %.6f, never "-0.000000"
    JournalLine &count(long long value); // a handle, an id, a size
    JournalLine &constant(HLenum value); // HL_TOUCHWORKSPACE, ... or 0x....
    JournalLine &error(HDerror code);    // HD_SUCCESS, ... or 0x....
    JournalLine &object(HLuint object);  // HL_OBJECT_ANY or the id
    JournalLine &result() { return word("="); }

    const char *text() const { return line.data(); }
    std::size_t size() const { return line.size(); }

    static constexpr std::size_t kCapacity = 512; // with the terminating zero

private:
    LineText<kCapacity> line;
};

class Journal {
public:
    // Starts the journal in `file`, emptied first; false when it cannot be written.
    bool open(const std::string &file) { return out.open(file, "journal"); }
    const std::string &file() const { return out.name(); }
    // Says how many lines its reader never got, if any, and ends it; for the exit handler.
    void closeAtExit() { out.closeAtExit(); }

    // Writes the line and a line end, when the journal is open; never waits on its
    // reader (see OutputFile). A write that fails gives one line on standard error and
    // ends the journal.
    void write(const JournalLine &line);

private:
    OutputFile out;
};

} // namespace simhaptics
