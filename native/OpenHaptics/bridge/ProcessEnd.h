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
#pragma once

// The calling thread becomes the device thread, until leaveDeviceThread. The first call
// in the process installs the exit handler; `releaseOwnState` runs when the device
// thread ends the process itself, or when the process ends with no device thread.
void enterDeviceThread(void (*releaseOwnState)());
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
// use the dead connection, or a lock the held device thread keeps.
void skipExitHandlersWhen(bool (*lost)());

bool onDeviceThread();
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
