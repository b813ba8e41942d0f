// What runs the servo steps: a thread at 1 kHz of real time, or, under the frame
// clock, a fixed number of steps on the client thread at each hlBeginFrame.
#pragma once

#include "servo/ServoStep.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace simhaptics {

class ServoClock {
public:
    // `frameSteps` 0: a servo thread, started here; otherwise that many steps a frame.
    ServoClock(std::unique_ptr<ServoStep> step, int frameSteps);
    ~ServoClock();
    ServoClock(const ServoClock &) = delete;
    ServoClock &operator=(const ServoClock &) = delete;

    // Client thread, at hlBeginFrame: runs the frame's steps under the frame clock.
    void frame();

    // Client thread (or an exit handler): ends the servo thread, within a step; then
    // no step runs any more. Safe to call more than once.
    void stop();

private:
    void run(); // the servo thread

    const std::unique_ptr<ServoStep> step; // run by the servo thread, or by frame()
    const int frameSteps;
    std::mutex mutex;             // guards `stopping`
    std::condition_variable wake; // wakes the servo thread early to stop
    bool stopping = false;
    std::thread thread; // started and joined by the client thread; joinable only while running
};

} // namespace simhaptics
