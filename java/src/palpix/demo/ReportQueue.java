package palpix.demo;

import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Consumer;
import palpix.haptics.HapticEvent;
import palpix.haptics.HapticEventListener;

/**
 * Hands the device's events to the Swing thread without ever making the device thread wait: an
 * event is put on a lock-free queue, which the Swing thread drains. Should the Swing thread fall
 * a whole {@link #CAPACITY} behind, newer positions are dropped rather than held in memory; the
 * other events, a few a session, always get through.
 */
final class ReportQueue implements HapticEventListener {
    /** Events held at most: seconds of positions at the device's frame rate. */
    static final int CAPACITY = 4096;

    private final ConcurrentLinkedQueue<HapticEvent> events = new ConcurrentLinkedQueue<>();
    /** Events in the queue; counted apart, since the queue's own size() walks it. */
    private final AtomicInteger held = new AtomicInteger();

    /** On the device thread: queues the event and returns at once. */
    @Override
    public void onEvent(HapticEvent event) {
        if (held.incrementAndGet() > CAPACITY && event instanceof HapticEvent.Position) {
            held.decrementAndGet();
            return;
        }
        events.offer(event);
    }

    /** On the Swing thread: hands every queued event to {@code consumer}, in order. */
    void drainTo(Consumer<HapticEvent> consumer) {
        for (HapticEvent event; (event = events.poll()) != null; ) {
            held.decrementAndGet();
            consumer.accept(event);
        }
    }
}
