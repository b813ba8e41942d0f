/*
 * Turns the steps waiting in the ring into CSV text, gathers it in a buffer and hands that to the
 * output file. open comes first, drain may follow repeatedly, and finish or finishAtExit writes
 * the rest. These four take the mutex, which is not recursive, so the private helpers count on it
 * being held and must not lock it.
 */
#include "outputs/Recording.h"

#include "outputs/LineText.h"

#include <cstring>

namespace simhaptics {

namespace {

// [bytes] a step's line: its time, nine numbers as %.6f and a shape id.
constexpr std::size_t kLongestLine = 11 * kNumberTextCapacity + 64;
using RecordingLine = LineText<kLongestLine>;

void addVector(RecordingLine &line, const Vec3 &v) {
    line.text(',').fixed(v.x).text(',').fixed(v.y).text(',').fixed(v.z);
}

} // namespace

bool Recording::open(const std::string &file, std::size_t ringSteps) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!out.open(file, "recording")) return false;
    steps = std::make_unique<StepRing>(ringSteps);
    // Straight to the file, ahead of anything buffered; the minus one leaves out the terminating
    // null.
    out.write(kHeader, sizeof kHeader - 1);
    return true;
}

void Recording::drain() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!steps) return;
    steps->takeAll([this](const StepRecord &step) { writeStep(step); });
    flush();
}

void Recording::finish() {
    std::lock_guard<std::mutex> lock(mutex);
    writeRest();
    out.close();
}

void Recording::finishAtExit() {
    const std::unique_lock<std::mutex> lock = lockForExit(mutex);
    if (!lock.owns_lock()) return; // the client thread is stuck in a write after all
    writeRest();
    out.closeAtExit();
}

void Recording::writeRest() {
    if (!steps) return;
    steps->takeAll([this](const StepRecord &step) { writeStep(step); });
    // A step carries the losses before it, so those after the last kept step have no step to
    // report them.
    writeLost(steps->lostSinceLastKept());
    keep(kEndLine, sizeof kEndLine - 1);
    flush();
}

void Recording::writeStep(const StepRecord &step) {
    writeLost(step.lostBefore);
    RecordingLine line;
    line.whole(step.time);
    addVector(line, step.device.stylus);
    addVector(line, step.device.proxy);
    addVector(line, step.device.force);
    line.text(',').whole(step.shape).text('\n');
    keep(line.data(), line.size());
}

void Recording::writeLost(std::uint64_t lost) {
    if (lost == 0) return;
    RecordingLine line;
    line.text("# ").whole(lost).text(" steps lost here: the recording was not drained in time\n");
    keep(line.data(), line.size());
}

void Recording::keep(const char *text, std::size_t length) {
    // With 65500 bytes used, 100 more would pass 65536, so the buffer is flushed and they go in at
    // 0; length itself must not exceed kBufferSize.
    if (used + length > kBufferSize) flush();
    std::memcpy(buffer.get() + used, text, length);
    used += length;
}

void Recording::flush() {
    out.write(buffer.get(), used);
    used = 0;
}

} // namespace simhaptics
