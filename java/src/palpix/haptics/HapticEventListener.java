package palpix.haptics;

import java.util.Objects;

/**
 * Receives the reports of a {@link HapticDevice} as typed {@link HapticEvent}s; a lambda will do:
 *
 * <pre>{@code
 * HapticDevice device = HapticDevice.withEvents(event -> {
 *     if (event instanceof HapticEvent.Touch touch && touch.touching()) System.out.println("touch");
 * });
 * }</pre>
 *
 * <p>Threads and failures as for {@link HapticListener#addMessage}: {@link #onEvent} runs on the
 * device thread and must return quickly, never waiting on the device; an exception it throws is
 * the listener's failure, which ends the session, and the session's {@link HapticEvent.Stopped}
 * carries that exception as its {@link HapticEvent.Stopped#error}.
 *
 * <p>Given with an executor, {@link HapticDevice#withEvents(java.util.concurrent.Executor,
 * HapticEventListener)}, {@link #onEvent} runs on the executor's thread instead (Swing's event
 * dispatch thread for {@code SwingUtilities::invokeLater}), and may take its time there: the
 * device thread never waits for it, and positions coalesce meanwhile.
 */
@FunctionalInterface
public interface HapticEventListener {
    /**
     * Called once per report, on the device thread (or the executor's; positions may coalesce
     * there).
     *
     * @param event the report, typed; never null
     */
    void onEvent(HapticEvent event);

    /**
     * The raw listener that hands each report to {@code listener} as an event, for
     * {@link HapticDevice#HapticDevice(HapticListener)}.
     *
     * @param listener receives every report, typed
     * @return a listener for the raw reports
     * @throws NullPointerException if {@code listener} is null
     */
    static HapticListener asHapticListener(HapticEventListener listener) {
        Objects.requireNonNull(listener, "the HapticEventListener must not be null");
        return new TypedListener(listener);
    }
}
