package palpix.haptics;

import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;

/**
 * The one thread of the process that runs the native library, "palpix-device": it serves every
 * session of every {@link HapticDevice} in turn, and between sessions waits outside the library
 * as a daemon. The library binds to one host at a time, so this class also knows whose session
 * is in it, and loads the library once, before the first session.
 */
final class DeviceThread {
    static final String NAME = "palpix-device";

    /** Made at the first session; written under the class's lock, read without it. */
    private static volatile Thread thread;
    /** The sessions for the thread to run, in turn. */
    private static final BlockingQueue<Runnable> sessions = new LinkedBlockingQueue<>();
    /** Guarded by the class. */
    private static boolean libraryLoaded;
    /** The device whose session is in the library, from its start to its return; by the class. */
    private static HapticDevice user;

    private DeviceThread() {}

    /** Loads the native library and the exit hold, once per process. */
    static synchronized void loadLibrary() {
        if (libraryLoaded) return;
        NativeLoader.load(HapticDevice.LIBRARY_NAME);
        ExitHold.install();
        libraryLoaded = true;
    }

    /** Whether the calling thread is the device thread: a listener's call. */
    static boolean isCurrent() {
        return Thread.currentThread() == thread;
    }

    /**
     * Makes {@code device}'s session, not yet begun, the library's one session.
     *
     * @throws IllegalStateException naming why when another device's session is in the library
     */
    static synchronized void claim(HapticDevice device) {
        if (user != null && user != device) throw new IllegalStateException(user.whyBusy());
        user = device;
    }

    static synchronized HapticDevice user() {
        return user;
    }

    static synchronized void release(HapticDevice device) {
        if (user == device) user = null;
    }

    /** Hands a session to the device thread, which is made at the first. */
    static synchronized void run(Runnable session) {
        if (thread == null) {
            Thread made = new Thread(DeviceThread::serveSessions, NAME);
            // Between sessions it waits here, outside the library, and keeps no process alive;
            // each session's keeper does that.
            made.setDaemon(true);
            made.start();
            thread = made;
        }
        sessions.add(session);
    }

    /** The device thread: runs each session in turn, for the life of the process. */
    private static void serveSessions() {
        while (true) {
            try {
                sessions.take().run();
            } catch (InterruptedException e) {
                // A listener's interrupt of its own thread: the next session waits as before.
            }
        }
    }
}
