// The frames of a TracedScene, read back from the timeline and checked to hold the
// scene's calls in the driver's order.
#pragma once

#include "Timeline.h"

#include <string>
#include <vector>

namespace palpix::test {

// One frame as the traced scene saw it.
struct TracedFrame {
    int number = 0;
    bool tookCommand = false; // processMessage was called in this frame
    std::string command;      // what it was given
    std::string args;
    int commandID = 0;
    int renderMessageResult = 0;
    int renderEventResult = 0;
    int checkEventsResult = 0;
    int viewportX = 0; // [px] seen by render
    int viewportY = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    int windowWidth = 0; // [px] the last size given to resize before the frame, 0 if none
    int windowHeight = 0;
};

// The frames of traced scene `scene`, in order. Each must be [processMessage]
// beginHapticFrame preRender render endHapticFrame checkEvents, with nothing but
// resize between frames; `error` names the first call out of that order (empty if none),
// and the frames before it are returned.
std::vector<TracedFrame> tracedFrames(const Timeline &timeline, int scene, std::string *error);

} // namespace palpix::test
