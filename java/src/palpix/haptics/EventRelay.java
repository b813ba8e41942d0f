package palpix.haptics;

import java.util.ArrayDeque;
import java.util.Objects;
import java.util.Optional;
import java.util.concurrent.Executor;

/**
 * Hands each report, typed, to an application's executor. The device thread only appends to a
 * queue and, when no delivery is under way, hands one delivery to the executor: it never waits
 * for the executor. While the executor is behind, a position that follows a position replaces
 * it, so the listener gets the latest one and never a backlog; every other event is kept, in
 * order.
 *
 * <p>What a report allocates here: its event (as for any typed listener) and, when no delivery
 * is under way, the one task the executor makes of {@link #deliver} (an {@code invokeLater}
 * makes one event). The queue holds at most one position between two other events, and grows
 * only with those, which come a few times a second.
 */
final class EventRelay extends HapticListener {
    private final Executor executor;
    private final HapticEventListener listener;
    private final Runnable delivery = this::deliver;
    /** Told, once a session, that the listener threw; set before the first start. */
    private Runnable failureSink = () -> {};
    /**
     * What ended the session: the listener's exception on the executor, or the executor's
     * refusal on the device thread; the session's stop carries it. Written before the session is
     * asked to end, read by the device thread at its stop.
     */
    private volatile Throwable sessionError;

    /** What the device thread has given and the executor not yet taken; guarded by this. */
    private ArrayDeque<HapticEvent> pending = new ArrayDeque<>();
    /** The batch the executor delivers; touched by the delivering thread only. */
    private ArrayDeque<HapticEvent> batch = new ArrayDeque<>();
    /** A delivery is with the executor or running; guarded by this. */
    private boolean scheduled;
    /**
     * The listener threw in this session: it hears nothing more of it but its end. Written and
     * read by the delivering thread only, one delivery after another.
     */
    private boolean failed;

    EventRelay(Executor executor, HapticEventListener listener) {
        this.executor = Objects.requireNonNull(executor, "the Executor must not be null");
        this.listener =
                Objects.requireNonNull(listener, "the HapticEventListener must not be null");
    }

    /** Where a listener's exception goes: the device, which ends the session. */
    void onListenerFailure(Runnable sink) {
        failureSink = sink;
    }

    /**
     * On the thread that starts a session: hands the executor an empty task, so that what its
     * first use sets up (invokeLater starts AWT's toolkit and event queue) is set up there, not
     * on the device thread in the session's first frame.
     */
    void prime() {
        sessionError = null; // of a session that has ended
        executor.execute(() -> {});
    }

    /** On the device thread: queues the report; never waits for the executor. */
    @Override
    public void addMessage(String command, String args, int ID) {
        HapticEvent event = withSessionError(HapticEvent.of(command, args, ID));
        synchronized (this) {
            if (event instanceof HapticEvent.Position
                    && pending.peekLast() instanceof HapticEvent.Position) {
                pending.pollLast();
            }
            pending.addLast(event);
            if (scheduled) return;
            scheduled = true;
        }
        schedule();
    }

    /**
     * Hands the delivery to the executor. One it refuses is the listener's failure: the
     * exception reaches the library (or the delivering thread), and a later report tries again.
     */
    private void schedule() {
        try {
            executor.execute(delivery);
        } catch (RuntimeException | Error refused) {
            synchronized (this) {
                scheduled = false;
            }
            if (sessionError == null) sessionError = refused;
            throw refused;
        }
    }

    /** A stop, with the exception that ended its session; the next session starts afresh. */
    private HapticEvent withSessionError(HapticEvent event) {
        if (!(event instanceof HapticEvent.Stopped)) return event;
        Throwable error = sessionError;
        sessionError = null;
        if (error == null) return event;
        return new HapticEvent.Stopped(((HapticEvent.Stopped) event).cause(), Optional.of(error));
    }

    /**
     * On the executor: delivers what was queued when it began, then hands itself to the
     * executor again if more came meanwhile, so that the executor's other work goes on between
     * batches. A listener's exception ends the session, and is then thrown on here, to this
     * thread's handler.
     */
    private void deliver() {
        synchronized (this) {
            ArrayDeque<HapticEvent> taken = pending;
            pending = batch;
            batch = taken;
        }
        Throwable thrown = null;
        for (HapticEvent event; (event = batch.pollFirst()) != null; ) {
            Throwable threw = deliverOne(event);
            if (thrown == null) thrown = threw;
        }
        boolean more;
        synchronized (this) {
            more = !pending.isEmpty();
            scheduled = more;
        }
        if (more) schedule();
        if (thrown instanceof RuntimeException) throw (RuntimeException) thrown;
        if (thrown instanceof Error) throw (Error) thrown;
    }

    /** One event to the listener; returns what it threw, if anything. */
    private Throwable deliverOne(HapticEvent event) {
        boolean last = event instanceof HapticEvent.Stopped;
        if (failed && !last) return null;
        if (last) failed = false; // the next session's listener starts afresh
        try {
            listener.onEvent(event);
            return null;
        } catch (RuntimeException | Error thrown) {
            if (!last) {
                failed = true;
                sessionError = thrown;
                System.err.println("palpix: the listener " + listener.getClass().getName()
                        + " threw " + thrown + "; its session ends");
                failureSink.run();
            }
            return thrown;
        }
    }
}
