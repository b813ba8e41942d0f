// The recording (PALPIX_SIM_RECORD): one CSV line per servo step, with a header. The
// servo step puts its steps into a bounded ring; the client thread writes them out at
// each hlBeginFrame and hlEndFrame, and at shutdown and exit. When the ring was full, a
// line of its own says how many steps were lost there. Numbers are written as %.6f,
// so that two runs under the frame clock write the same file byte for byte. A recording
// that the device finished, at the session's end or at exit, ends with kEndLine; one
// without it was cut short (the process killed, or ended without its exit handlers as
// at the X server's end).
#pragma once

#include "outputs/OutputFile.h"
#include "shared/StepRing.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace simhaptics {

class Recording {
public:
    static constexpr char kHeader[] = "time_ms,stylus_x,stylus_y,stylus_z,proxy_x,proxy_y,"
                                      "proxy_z,force_x,force_y,force_z,shape\n";
    static constexpr char kEndLine[] = "# end: the recording is whole\n";

    // Starts `file` with the header and a ring of `ringSteps` steps; false when it cannot
    // be written.
    bool open(const std::string &file, std::size_t ringSteps);

    // Where the servo step puts its steps.
    StepRing &ring() { return *steps; }

    // Client thread: writes the steps taken so far.
    void drain();

    // Once the servo has stopped: writes what is left, the steps lost at the end and
    // kEndLine, and closes the file.
    void finish();
    // The same from an exit handler, which waits only briefly for the client thread.
    void finishAtExit();

private:
    void writeRest(); // and the end line
    void writeStep(const StepRecord &step);
    void writeLost(std::uint64_t steps);
    void keep(const char *text, std::size_t length); // into the buffer
    void flush();

    static constexpr std::size_t kBufferSize = 1 << 16; // [bytes] written at once

    // Client side only: an exit handler may finish on another thread. Held only for
    // calls that do not wait (OutputFile never does).
    std::mutex mutex;
    OutputFile out;
    std::unique_ptr<StepRing> steps;
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kBufferSize);
    std::size_t used = 0; // bytes of `buffer` not yet written
};

} // namespace simhaptics
