// Any thread may end the process with exit at any moment (a host's System.exit runs the
// C library's exit handlers on a thread of the VM). Those handlers tear down what the
// device thread may be using (GL, the window system, the toolkit), so before they run
// the device thread is held at its next pause point, where it has nothing in hand, and
// never goes on. When the device thread itself ends the process, its own state is
// released instead.
//
// One end at a time: the first thread to begin an end has it. A device thread that
// comes second is held; any other thread that comes second waits for the device
// thread's end, and ends the process with its own status only if that takes too long.
// Two threads in the exit handlers at once would tear the same state down twice.
//
// The device thread is the thread inside the host's init. It is at a pause point
// between frames, between the steps of its start, during each look while the window is
// hidden, and whenever it leaves a call into Java; a device thread inside a call into
// Java counts as held, since the first thing it does on leaving the call is to stop there.
//
// The exit handler is installed again after each step that adds handlers of its own (it must
// run before them: handlers run last in, first out), so the C library calls it several times
// at one exit. Only its first call acts: by the later ones, the handlers that ran in between
// (GLUT's closes and frees the window's connection) have torn down what it would look at.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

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

// The process's part of this file's own: who ends the process and where the device thread
// is. Trivially destructible, as all process state is: no exit handler destroys it under a
// device thread that still runs.
struct ExitRule {
    std::atomic<DeviceState> deviceState;
    std::atomic<Ender> ender;
    std::atomic<std::thread::id> deviceThread;  // none while no thread is in init
    std::atomic<std::thread::id> handlerThread; // the thread whose exit ran the handler
    std::atomic<bool (*)()> connectionLost;     // written by the device thread
    std::atomic<std::chrono::steady_clock::rep> ownEndDeadline; // 0: nobody waits yet
    // Written by the device thread before the handler is first installed.
    void (*releaseState)(void *);
    void *releaseData;
    bool handlerInstalled; // device thread
    int javaCallDepth;     // device thread: nested calls into Java
};

// The calling thread becomes the device thread, until leaveDeviceThread. The first call
// in the process installs the exit handler; `releaseOwnState(data)` runs when the device
// thread ends the process itself, or when the process ends with no device thread.
void enterDeviceThread(void (*releaseOwnState)(void *), void *data);
// The device thread returns to the host (a failed start).
void leaveDeviceThread();
// A pause point that also installs the exit handler again, so that it runs before the
// handlers that the window system and GL set up since the last install (handlers run
// last in, first out).
void holdDeviceThreadBeforeLaterExitHandlers();

// Device thread: the process ends on this thread's decision (a failure). Returns when
// the end is this thread's; when another thread's end came first, stops here for good.
void beginOwnEnd();
// Device thread, after beginOwnEnd: ends the process now with `status`, after releasing
// its own state and flushing the C streams, without the exit handlers: for a window system
// that failed, whose handlers would use the broken connection.
[[noreturn]] void endWithoutExitHandlers(int status);

// Any other thread, before the exit handlers run (the host's shutdown hook): the process
// is ending; holds the device thread at its next pause point, waiting at most a few
// seconds. When the device thread is ending the process itself, waits for that end instead.
void holdDeviceThreadForExit();

// Any other thread that lost its connection to the window system while the device
// thread's is lost too: ends the process with `status` once the device thread is held,
// without the exit handlers, which would use the dead connection.
[[noreturn]] void endElsewhereWithoutExitHandlers(int status);

// `lost` tells whether the device thread's window-system connection is gone. An exit on
// another thread then skips the exit handlers once the device thread is held: they would
// use the dead connection, or a lock the held device thread keeps. Asked at most once, by
// the exit handler's first call.
void skipExitHandlersWhen(bool (*lost)());

bool onDeviceThread();
// Some thread has begun to end the process; its end and status stand.
bool processEnding();
// Device thread: stops here for good when another thread is ending the process.
void pausePoint();

// Marks a call into Java on the device thread (nested calls count once); a no-op on any
// other thread. On leaving it is a pause point.
class JavaCallScope {
public:
    JavaCallScope();
    ~JavaCallScope();
    JavaCallScope(const JavaCallScope &) = delete;
    JavaCallScope &operator=(const JavaCallScope &) = delete;
};
