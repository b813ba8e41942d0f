package palpix.demo;

import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Consumer;
import palpix.haptics.HapticListener;

/**
 * Hands the device's reports to the Swing thread without ever making the device thread wait: a
 * report is put on a lock-free queue, which the Swing thread drains. Should the Swing thread fall
 * a whole {@link #CAPACITY} behind, newer reports are dropped rather than held in memory.
 */
final class ReportQueue extends HapticListener {
    /** Reports held at most: seconds of positions at the device's frame rate. */
    static final int CAPACITY = 4096;

    private final ConcurrentLinkedQueue<DeviceReport> reports = new ConcurrentLinkedQueue<>();
    /** Reports in the queue; counted apart, since the queue's own size() walks it. */
    private final AtomicInteger held = new AtomicInteger();

    /** On the device thread: queues the report and returns at once. */
    @Override
    public void addMessage(String command, String args, int ID) {
        if (held.incrementAndGet() > CAPACITY) {
            held.decrementAndGet();
            return;
        }
        reports.offer(new DeviceReport(command, args));
    }

    /** On the Swing thread: hands every queued report to {@code consumer}, in order. */
    void drainTo(Consumer<DeviceReport> consumer) {
        for (DeviceReport report; (report = reports.poll()) != null; ) {
            held.decrementAndGet();
            consumer.accept(report);
        }
    }
}
