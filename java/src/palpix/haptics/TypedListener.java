package palpix.haptics;

import java.util.Optional;

/**
 * The raw listener over a {@link HapticEventListener}: each report becomes its event. A session
 * that a listener's exception ended gives its {@link HapticEvent.Stopped} that exception.
 */
final class TypedListener extends HapticListener {
    private final HapticEventListener listener;

    TypedListener(HapticEventListener listener) {
        this.listener = listener;
    }

    @Override
    public void addMessage(String command, String args, int ID) {
        listener.onEvent(HapticEvent.of(command, args, ID));
    }

    /** The report, with the exception that ended its session when it is that session's stop. */
    void deliver(String command, String args, int id, Optional<Throwable> sessionError) {
        HapticEvent event = HapticEvent.of(command, args, id);
        if (sessionError.isPresent() && event instanceof HapticEvent.Stopped) {
            event = new HapticEvent.Stopped(((HapticEvent.Stopped) event).cause(), sessionError);
        }
        listener.onEvent(event);
    }

    /** The application's listener, whose class a failure's line names. */
    Object target() {
        return listener;
    }
}
