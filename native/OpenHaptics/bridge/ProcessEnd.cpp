#include "bridge/ProcessEnd.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

enum class DeviceState {
    Outside, // no thread is in the library's init
    Running, // the device thread is drawing, in GLUT, or in the toolkit
    InJava,  // the device thread is in a call into Java; it stops as it leaves
    Held,    // the device thread has stopped for good
};

// Written by the device thread, read by an exiting thread. Trivially destructible, as is
// everything here: no exit handler may destroy it under the device thread.
std::atomic<DeviceState> deviceState{DeviceState::Outside};
std::atomic<bool> endingElsewhere{false}; // set by the thread that runs the exit handlers
void (*releaseState)() = nullptr;         // written by the device thread before the install
bool handlerInstalled = false;            // device thread

thread_local bool isDeviceThread = false;
thread_local int javaCallDepth = 0;

// How long an exiting thread waits for the device thread to reach a pause point: far
// beyond one frame. A device thread stuck elsewhere is not waited for longer.
constexpr auto kHoldLimit = std::chrono::seconds(1);
constexpr auto kHoldPoll = std::chrono::milliseconds(1);

[[noreturn]] void holdForever() {
    deviceState.store(DeviceState::Held);
    for (;;) ::pause();
}

void awaitDeviceThreadHeld() {
    const Clock::time_point giveUp = Clock::now() + kHoldLimit;
    while (deviceState.load() == DeviceState::Running && Clock::now() < giveUp)
        std::this_thread::sleep_for(kHoldPoll);
}

void releaseOwnState() {
    void (*const release)() = releaseState;
    releaseState = nullptr;
    if (release != nullptr) release();
}

void atProcessEnd() {
    if (isDeviceThread) {
        releaseOwnState();
        return;
    }
    // Seen by a device thread that enters the library from now on, before it uses anything.
    endingElsewhere.store(true);
    if (deviceState.load() == DeviceState::Outside) {
        releaseOwnState();
        return;
    }
    awaitDeviceThreadHeld();
}

void installHandler() {
    // Without the handler the process ends as before; nothing else can be done here.
    (void)std::atexit(atProcessEnd);
}

} // namespace

void enterDeviceThread(void (*releaseOwnState)()) {
    isDeviceThread = true;
    deviceState.store(DeviceState::Running);
    pausePoint();
    releaseState = releaseOwnState;
    if (!handlerInstalled) installHandler();
    handlerInstalled = true;
}

void leaveDeviceThread() {
    deviceState.store(DeviceState::Outside);
    isDeviceThread = false;
}

void holdDeviceThreadBeforeLaterExitHandlers() { installHandler(); }

void endWithoutExitHandlers(int status) {
    releaseOwnState();
    std::fflush(nullptr);
    std::_Exit(status);
}

bool onDeviceThread() { return isDeviceThread; }

void pausePoint() {
    if (isDeviceThread && endingElsewhere.load()) holdForever();
}

JavaCallScope::JavaCallScope() {
    if (isDeviceThread && javaCallDepth++ == 0) deviceState.store(DeviceState::InJava);
}

JavaCallScope::~JavaCallScope() {
    if (!isDeviceThread || --javaCallDepth > 0) return;
    deviceState.store(DeviceState::Running);
    pausePoint();
}
