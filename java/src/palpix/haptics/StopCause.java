package palpix.haptics;

/**
 * Why a session ended, as the argument of a "stop" report names it for a device started with
 * {@link HapticDevice#start}. A host that binds the library's fields itself hears an empty
 * argument for every end.
 */
public enum StopCause {
    /** {@link HapticDevice#dispose}: the empty argument; the process ends right after. */
    DISPOSED(Words.STOP_DISPOSED),
    /** {@link HapticDevice#close}: the session ended, the process goes on. */
    CLOSED(Words.STOP_CLOSED),
    /** The window's close button (the window manager's close request). */
    WINDOW_CLOSED(Words.STOP_WINDOW_CLOSED),
    /** The listener threw; the exception was described on standard error. */
    LISTENER_FAILED(Words.STOP_LISTENER_FAILED),
    /** The window system failed: the X connection was lost, the window destroyed by another. */
    WINDOW_SYSTEM_FAILED(Words.STOP_WINDOW_SYSTEM_FAILED),
    /** The device did not start. */
    START_FAILED(Words.STOP_START_FAILED),
    /** A word this version does not know: a newer library's cause. */
    UNKNOWN(null);

    /** The argument of "stop" that names this cause; null for {@link #UNKNOWN}. */
    private final String word;

    StopCause(String word) {
        this.word = word;
    }

    /**
     * The argument of "stop" that names this cause.
     *
     * @return the word, empty for {@link #DISPOSED}, null for {@link #UNKNOWN}
     */
    public String word() {
        return word;
    }

    /**
     * The cause a "stop" report's argument names.
     *
     * @param word the argument as the report gave it
     * @return the cause, {@link #UNKNOWN} for a word not listed here (never null, never throws)
     */
    public static StopCause of(String word) {
        for (StopCause cause : values()) {
            if (cause.word != null && cause.word.equals(word)) return cause;
        }
        return UNKNOWN;
    }
}
