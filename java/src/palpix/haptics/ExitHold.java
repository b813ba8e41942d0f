package palpix.haptics;

/**
 * A shutdown hook that stops the device thread at its next pause point (between frames, between
 * the steps of its start) before the process ends on {@code System.exit} or on a signal. The C
 * library's exit handlers, which run after the hooks, tear down the window system and the GL
 * driver; without the hook an exit while the device thread is inside the driver (setting up its
 * window and GL in the first moments of a session, above all) could crash. The wait is bounded;
 * a device thread outside the library is not waited for.
 */
final class ExitHold {
    private static final String HOOK_NAME = "palpix-exit-hold";

    /** Guarded by the class: one hook for the process, however many devices start. */
    private static boolean installed;

    private ExitHold() {}

    /** Registers the hook once the native library is loaded; a no-op when the VM is ending. */
    static synchronized void install() {
        if (installed) return;
        try {
            Runtime.getRuntime().addShutdownHook(new Thread(ExitHold::hold, HOOK_NAME));
        } catch (IllegalStateException ending) {
            return; // the VM is already ending, and the library's own exit handler holds
        }
        installed = true;
    }

    private static void hold() {
        try {
            holdDeviceThread();
        } catch (UnsatisfiedLinkError notYet) {
            // The library gives the method as the first start begins: no device thread yet.
        }
    }

    /**
     * Returns once the device thread is held, outside the library, or not held in time.
     * Registered by the library, not exported.
     */
    private static native void holdDeviceThread();
}
