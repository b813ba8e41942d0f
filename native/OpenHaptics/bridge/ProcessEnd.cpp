#include "bridge/ProcessEnd.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h> // on_exit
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

// Who began the process's end: set once, by the first.
enum class Ender {
    Nobody,
    DeviceThread, // a dispose, a failure, the window system lost under it
    Elsewhere,    // any other thread: an exit, the host's shutdown hook
};

// Written by the device thread, read by an ending thread. Trivially destructible, as is
// everything here: no exit handler may destroy it under the device thread.
std::atomic<DeviceState> deviceState{DeviceState::Outside};
std::atomic<Ender> ender{Ender::Nobody};
std::atomic<bool (*)()> connectionLost{nullptr}; // written by the device thread
std::atomic<Clock::rep> ownEndDeadline{0};       // steady clock ticks; 0: nobody waits yet
void (*releaseState)() = nullptr;                // written by the device thread before the install
bool handlerInstalled = false;                   // device thread

thread_local bool isDeviceThread = false;
thread_local int javaCallDepth = 0;

// How long an exiting thread waits for the device thread to reach a pause point: far
// beyond one frame. A device thread stuck elsewhere is not waited for longer.
constexpr auto kHoldLimit = std::chrono::seconds(1);
// The host's shutdown hook waits longer: a step of the start (the GL driver's set-up)
// takes a good part of a second on a loaded machine.
constexpr auto kShutdownHoldLimit = std::chrono::seconds(3);
// How long a thread that came second waits for the device thread's own end, which sends
// "stop" to the host's listener first. A listener that keeps it longer loses the end.
constexpr auto kOwnEndLimit = std::chrono::seconds(3);
constexpr auto kHoldPoll = std::chrono::milliseconds(1);

[[noreturn]] void holdForever() {
    deviceState.store(DeviceState::Held);
    for (;;) ::pause();
}

// True when the end is `who`'s: the first to ask has it.
bool claimEnd(Ender who) {
    Ender first = Ender::Nobody;
    return ender.compare_exchange_strong(first, who) || first == who;
}

void awaitDeviceThreadHeld(Clock::duration limit) {
    const Clock::time_point giveUp = Clock::now() + limit;
    while (deviceState.load() == DeviceState::Running && Clock::now() < giveUp)
        std::this_thread::sleep_for(kHoldPoll);
}

[[noreturn]] void endNow(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void releaseOwnState() {
    void (*const release)() = releaseState;
    releaseState = nullptr;
    if (release != nullptr) release();
}

bool windowSystemLost() {
    bool (*const lost)() = connectionLost.load();
    return lost != nullptr && lost();
}

// Waits for the device thread's own end, which came first, until kOwnEndLimit after the
// first thread began to wait: a shutdown hook and then the VM's exit wait once together.
void awaitOwnEnd() {
    const Clock::rep proposed = (Clock::now() + kOwnEndLimit).time_since_epoch().count();
    Clock::rep deadline = 0;
    if (ownEndDeadline.compare_exchange_strong(deadline, proposed)) deadline = proposed;
    std::this_thread::sleep_until(Clock::time_point(Clock::duration(deadline)));
}

// The device thread's own end came first: it stands, and its exit handlers (if it runs
// them) must not run twice at once. The calling thread never returns into them.
[[noreturn]] void yieldToOwnEnd(int status) {
    awaitOwnEnd();
    endNow(status);
}

void atProcessEnd(int status, void *) {
    if (isDeviceThread) {
        beginOwnEnd();
        releaseOwnState();
        if (windowSystemLost()) endNow(status);
        return;
    }
    if (!claimEnd(Ender::Elsewhere)) yieldToOwnEnd(status);
    if (deviceState.load() != DeviceState::Outside) {
        awaitDeviceThreadHeld(kHoldLimit);
    } else if (!windowSystemLost()) {
        releaseOwnState();
        return;
    }
    if (windowSystemLost()) endNow(status);
}

void installHandler() {
    // Without the handler the process ends as the C library ends it; nothing else can be
    // done here.
    (void)on_exit(atProcessEnd, nullptr);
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

void holdDeviceThreadBeforeLaterExitHandlers() {
    installHandler();
    pausePoint();
}

void beginOwnEnd() {
    if (!claimEnd(Ender::DeviceThread)) holdForever();
}

void endWithoutExitHandlers(int status) {
    releaseOwnState();
    endNow(status);
}

void holdDeviceThreadForExit() {
    if (claimEnd(Ender::Elsewhere)) {
        awaitDeviceThreadHeld(kShutdownHoldLimit);
        return;
    }
    // The device thread is ending the process itself: let it, before the exit handlers.
    awaitOwnEnd();
}

void endElsewhereWithoutExitHandlers(int status) {
    if (!claimEnd(Ender::Elsewhere)) yieldToOwnEnd(status);
    awaitDeviceThreadHeld(kHoldLimit);
    endNow(status);
}

void skipExitHandlersWhen(bool (*lost)()) { connectionLost.store(lost); }

bool onDeviceThread() { return isDeviceThread; }

void pausePoint() {
    if (isDeviceThread && ender.load() == Ender::Elsewhere) holdForever();
}

JavaCallScope::JavaCallScope() {
    if (isDeviceThread && javaCallDepth++ == 0) deviceState.store(DeviceState::InJava);
}

JavaCallScope::~JavaCallScope() {
    if (!isDeviceThread || --javaCallDepth > 0) return;
    deviceState.store(DeviceState::Running);
    pausePoint();
}
