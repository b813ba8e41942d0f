#include "outputs/Recording.h"

#include "outputs/NumberText.h"

#include <charconv>
#include <cstring>

namespace simhaptics {

namespace {

constexpr std::size_t kLongestLine = 11 * kFixedTextCapacity + 64; // [bytes]

class LineText {
public:
    void add(const char *text, std::size_t length) {
        std::memcpy(line + used, text, length);
        used += length;
    }
    void fixed(double value) {
        char text[kFixedTextCapacity];
        add(",", 1);
        add(text, formatFixed(value, text));
    }
    void whole(unsigned long long value) {
        char text[32];
        add(text,
            static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
    }
    void vector(const Vec3 &v) {
        fixed(v.x);
        fixed(v.y);
        fixed(v.z);
    }
    const char *text() const { return line; }
    std::size_t size() const { return used; }

private:
    char line[kLongestLine];
    std::size_t used = 0;
};

} // namespace

bool Recording::open(const std::string &file, std::size_t ringSteps) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!out.open(file, "recording")) return false;
    steps = std::make_unique<StepRing>(ringSteps);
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
    writeLost(steps->lostSinceLastKept());
    flush();
}

void Recording::writeStep(const StepRecord &step) {
    writeLost(step.lostBefore);
    LineText line;
    line.whole(static_cast<unsigned long long>(step.time));
    line.vector(step.device.stylus);
    line.vector(step.device.proxy);
    line.vector(step.device.force);
    line.add(",", 1);
    line.whole(step.shape);
    line.add("\n", 1);
    keep(line.text(), line.size());
}

void Recording::writeLost(std::uint64_t lost) {
    if (lost == 0) return;
    LineText line;
    const char before[] = "# ";
    const char after[] = " steps lost here: the recording was not drained in time\n";
    line.add(before, sizeof before - 1);
    line.whole(lost);
    line.add(after, sizeof after - 1);
    keep(line.text(), line.size());
}

void Recording::keep(const char *text, std::size_t length) {
    if (used + length > kBufferSize) flush();
    std::memcpy(buffer.get() + used, text, length);
    used += length;
}

void Recording::flush() {
    out.write(buffer.get(), used);
    used = 0;
}

} // namespace simhaptics
