// Any thread may end the process with exit at any moment (a host's System.exit runs the
// C library's exit handlers on a thread of the VM). Those handlers tear down what the
// device thread may be using (GL, the window system, the toolkit), so before they run
// the device thread is held at its next pause point, where it has nothing in hand, and
// never goes on. When the device thread itself ends the process, its own state is
// released instead.
//
// The device thread is the thread inside the host's init. It is at a pause point
// between frames, during each look while the window is hidden, and whenever it leaves
// a call into Java; a device thread inside a call into Java counts as held, since the
// first thing it does on leaving the call is to stop there.
#pragma once

// The calling thread becomes the device thread, until leaveDeviceThread. The first call
// in the process installs the exit handler; `releaseOwnState` runs when the device
// thread ends the process itself, or when the process ends with no device thread.
void enterDeviceThread(void (*releaseOwnState)());
// The device thread returns to the host (a failed start).
void leaveDeviceThread();
// Installs the exit handler again, so that it also runs before the handlers that the
// window system and GL set up since the first install (handlers run last in, first out).
void holdDeviceThreadBeforeLaterExitHandlers();

// Device thread: ends the process now with `status`, after releasing its own state and
// flushing the C streams, without the exit handlers: for a window system that failed,
// whose handlers would use the broken connection (and Xlib's lock, held in its handlers).
[[noreturn]] void endWithoutExitHandlers(int status);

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
