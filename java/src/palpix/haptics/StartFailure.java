package palpix.haptics;

/**
 * Why {@link HapticDevice#start} did not start the device, as {@link HapticDevice#startFailure}
 * tells it. The lines on standard error that name the detail (the display, the setting) are
 * printed as before.
 */
public enum StartFailure {
    /** No haptic device answered (with the simulated device: {@code PALPIX_SIM_DEVICE=absent}). */
    NO_DEVICE("no-device"),
    /**
     * The device's set-up could not be used: with the simulated device, a {@code PALPIX_SIM_*}
     * setting that was not understood, or a file it names that cannot be read or written.
     */
    BAD_DEVICE_SETTINGS("bad-device-settings"),
    /** No X display could be opened: {@code DISPLAY} is not set or names no X server. */
    NO_DISPLAY("no-display"),
    /**
     * The native library could not be loaded, or the JVM denies native access: {@code start}
     * threw the UnsatisfiedLinkError.
     */
    LIBRARY_NOT_LOADED("library-not-loaded");

    /** The word the native library writes for this cause. */
    private final String word;

    StartFailure(String word) {
        this.word = word;
    }

    /** The cause the library named with {@code word}; null for a word it does not write. */
    static StartFailure ofWord(String word) {
        for (StartFailure cause : values()) {
            if (cause.word.equals(word)) return cause;
        }
        return null;
    }
}
