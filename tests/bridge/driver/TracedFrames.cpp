/*
 * Rebuilds frames from one scene's trace lines with a small state machine. The first word of a
 * line names the call; a call that fits the current step fills its fields of the frame being built
 * and moves the step on. checkEvents stores the finished frame and the next starts blank, while a
 * call that doesn't fit ends the reading with a message in error.
 */
#include "TracedFrames.h"

#include <sstream>

namespace palpix::test {

namespace {

// The calls of a frame, in the order the driver makes them.
enum class Step { Between, Processed, Begun, PreRendered, Rendered, Ended };

std::string unquoted(const std::string &text) {
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : text;
}

} // namespace

std::vector<TracedFrame> tracedFrames(const Timeline &timeline, int scene, std::string *error) {
    // The trailing space keeps scene 1 from also taking the lines of scene 10.
    const std::string prefix = "scene " + std::to_string(scene) + " ";
    std::vector<TracedFrame> frames;
    TracedFrame frame;
    // Kept outside the frame, which is reset after checkEvents: a single resize before frame 1
    // still gives its size to frame 5.
    int windowWidth = 0;
    int windowHeight = 0;
    Step step = Step::Between;
    error->clear();
    for (const std::string &line : timeline.starting(prefix)) {
        std::istringstream words(line.substr(prefix.size()));
        std::string call, equals;
        words >> call;
        if (call == "processMessage" && step == Step::Between) {
            std::string args;
            int result = 0;
            // Extraction stops at white space, so the quoted args must hold none. After the call,
            // move "3" 7 = 107 gives args 3 once unquoted, and commandID 7.
            words >> frame.command >> args >> frame.commandID >> equals >> result;
            frame.tookCommand = true;
            frame.args = unquoted(args);
            step = Step::Processed;
        } else if (call == "resize" && step == Step::Between) {
            words >> windowWidth >> windowHeight;
        } else if (call == "beginHapticFrame" &&
                   (step == Step::Between || step == Step::Processed)) {
            words >> frame.number;
            frame.windowWidth = windowWidth;
            frame.windowHeight = windowHeight;
            step = Step::Begun;
        } else if (call == "preRender" && step == Step::Begun) {
            step = Step::PreRendered;
        } else if (call == "render" && step == Step::PreRendered) {
            std::string viewport;
            words >> frame.renderMessageResult >> frame.renderEventResult >> viewport >>
                frame.viewportX >> frame.viewportY >> frame.viewportWidth >> frame.viewportHeight;
            step = Step::Rendered;
        } else if (call == "endHapticFrame" && step == Step::Rendered) {
            step = Step::Ended;
        } else if (call == "checkEvents" && step == Step::Ended) {
            words >> equals >> frame.checkEventsResult;
            frames.push_back(frame);
            frame = TracedFrame{};
            step = Step::Between;
        } else if (step != Step::Between ||
                   (call != "resize" && call != "destroyed" && call != "created" &&
                    call != "initHaptics" && call != "initGraphics")) {
            *error = "out of order after frame " + std::to_string(frames.size()) + ": " + line;
            return frames;
        }
    }
    // The lines ran out inside a frame: with 4 frames stored and a fifth begun, the error names
    // frame 5 and the 4 are still returned.
    if (step != Step::Between)
        *error = "frame " + std::to_string(frames.size() + 1) + " unfinished";
    return frames;
}

} // namespace palpix::test
