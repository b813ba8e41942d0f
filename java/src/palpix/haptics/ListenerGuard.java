package palpix.haptics;

import java.util.Optional;

/**
 * What the library calls: the application's listener, with what it throws caught on the device
 * thread. A listener's exception ends its session (the library hears of it through the host's
 * fields, never through a pending exception), goes to the device thread's uncaught-exception
 * handler as any thread's would, and is named in one line on standard error; the listener then
 * hears nothing more of that session but its "stop", whose typed event carries the exception.
 */
final class ListenerGuard extends HapticListener {
    private static final String STOP = "stop";

    private final HapticDevice device;
    private final HapticListener listener;
    /**
     * What the listener threw in the current session, or null; the device thread's alone, reset
     * before each session is handed to it.
     */
    private Throwable failure;

    ListenerGuard(HapticDevice device, HapticListener listener) {
        this.device = device;
        this.listener = listener;
    }

    /** On the starting thread, first: an executor's first use is not the device thread's. */
    void primeListener() {
        if (listener instanceof EventRelay) ((EventRelay) listener).prime();
    }

    /** Before a session is handed to the device thread. */
    void beginSession() {
        failure = null;
    }

    @Override
    public void addMessage(String command, String args, int ID) {
        if (failure != null && !STOP.equals(command)) return;
        try {
            if (listener instanceof TypedListener) {
                ((TypedListener) listener).deliver(command, args, ID, Optional.ofNullable(failure));
            } else {
                listener.addMessage(command, args, ID);
            }
        } catch (Throwable thrown) {
            if (failure == null) failure = thrown;
            device.endOnListenerFailure();
            report(thrown);
        }
    }

    private void report(Throwable thrown) {
        Object target = listener instanceof TypedListener ? ((TypedListener) listener).target()
                : listener;
        System.err.println("palpix: the listener " + target.getClass().getName() + " threw "
                + thrown + "; its session ends");
        Thread self = Thread.currentThread();
        try {
            self.getUncaughtExceptionHandler().uncaughtException(self, thrown);
        } catch (Throwable ignored) {
            // As for any thread: what the handler itself throws is dropped.
        }
    }
}
