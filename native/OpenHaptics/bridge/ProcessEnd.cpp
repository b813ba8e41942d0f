#include "bridge/ProcessEnd.h"

#include "bridge/Process.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h> // on_exit
#include <thread>
#include <unistd.h>

Process process;

namespace {

using Clock = std::chrono::steady_clock;

constexpr ExitRule &rule = process.exit;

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
    rule.deviceState.store(DeviceState::Held);
    for (;;) ::pause();
}

// True when the end is `who`'s: the first to ask has it.
bool claimEnd(Ender who) {
    Ender first = Ender::Nobody;
    return rule.ender.compare_exchange_strong(first, who) || first == who;
}

void awaitDeviceThreadHeld(Clock::duration limit) {
    const Clock::time_point giveUp = Clock::now() + limit;
    while (rule.deviceState.load() == DeviceState::Running && Clock::now() < giveUp)
        std::this_thread::sleep_for(kHoldPoll);
}

[[noreturn]] void endNow(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void releaseOwnState() {
    void (*const release)(void *) = rule.releaseState;
    rule.releaseState = nullptr;
    if (release != nullptr) release(rule.releaseData);
}

bool isDeviceThread() { return rule.deviceThread.load() == std::this_thread::get_id(); }

// True on the first call of the exit handler at this exit, and on a call from another
// thread (which is then the second to end the process, and yields).
bool firstCallOnThisThread() {
    std::thread::id none{};
    const std::thread::id self = std::this_thread::get_id();
    return rule.handlerThread.compare_exchange_strong(none, self) || none != self;
}

// Asked once at an exit: the handlers that run after this one (GLUT's) close the window's
// connection and free it.
bool windowSystemLostAtExit() {
    bool (*const lost)() = rule.connectionLost.exchange(nullptr);
    return lost != nullptr && lost();
}

// Waits for the device thread's own end, which came first, until kOwnEndLimit after the
// first thread began to wait: a shutdown hook and then the VM's exit wait once together.
void awaitOwnEnd() {
    const Clock::rep proposed = (Clock::now() + kOwnEndLimit).time_since_epoch().count();
    Clock::rep deadline = 0;
    if (rule.ownEndDeadline.compare_exchange_strong(deadline, proposed)) deadline = proposed;
    std::this_thread::sleep_until(Clock::time_point(Clock::duration(deadline)));
}

// The device thread's own end came first: it stands, and its exit handlers (if it runs
// them) must not run twice at once. The calling thread never returns into them.
[[noreturn]] void yieldToOwnEnd(int status) {
    awaitOwnEnd();
    endNow(status);
}

void atProcessEnd(int status, void *) {
    if (!firstCallOnThisThread()) return;
    if (isDeviceThread()) {
        beginOwnEnd();
        releaseOwnState();
        if (windowSystemLostAtExit()) endNow(status);
        return;
    }
    if (!claimEnd(Ender::Elsewhere)) yieldToOwnEnd(status);
    const bool deviceThreadIn = rule.deviceState.load() != DeviceState::Outside;
    if (deviceThreadIn) awaitDeviceThreadHeld(kHoldLimit);
    if (windowSystemLostAtExit()) endNow(status);
    // A device thread that is held keeps what it holds: its state is in use where it stopped.
    if (!deviceThreadIn) releaseOwnState();
}

void installHandler() {
    // Without the handler the process ends as before; nothing else can be done here.
    (void)on_exit(atProcessEnd, nullptr);
}

} // namespace

void enterDeviceThread(void (*releaseOwnState)(void *), void *data) {
    rule.deviceThread.store(std::this_thread::get_id());
    rule.deviceState.store(DeviceState::Running);
    pausePoint();
    rule.releaseState = releaseOwnState;
    rule.releaseData = data;
    if (!rule.handlerInstalled) installHandler();
    rule.handlerInstalled = true;
}

void leaveDeviceThread() {
    rule.deviceState.store(DeviceState::Outside);
    rule.deviceThread.store(std::thread::id{});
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

void skipExitHandlersWhen(bool (*lost)()) { rule.connectionLost.store(lost); }

bool onDeviceThread() { return isDeviceThread(); }

bool processEnding() { return rule.ender.load() != Ender::Nobody; }

void pausePoint() {
    if (isDeviceThread() && rule.ender.load() == Ender::Elsewhere) holdForever();
}

JavaCallScope::JavaCallScope() {
    if (isDeviceThread() && rule.javaCallDepth++ == 0) rule.deviceState.store(DeviceState::InJava);
}

JavaCallScope::~JavaCallScope() {
    if (!isDeviceThread() || --rule.javaCallDepth > 0) return;
    rule.deviceState.store(DeviceState::Running);
    pausePoint();
}
