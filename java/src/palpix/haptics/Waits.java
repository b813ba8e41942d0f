package palpix.haptics;

import java.util.function.BooleanSupplier;

/** Bounded waits that go on through interrupts and say whether one came. */
final class Waits {
    private Waits() {}

    /** One wait of at most the given time [ns], which an interrupt may cut short. */
    interface TimedWait {
        void await(long timeout) throws InterruptedException;
    }

    /**
     * Waits until {@code done}, at most {@code timeout} [ns], going on through interrupts;
     * returns whether an interrupt came, for the caller to keep the thread's status.
     */
    static boolean until(long timeout, BooleanSupplier done, TimedWait wait) {
        long deadline = System.nanoTime() + timeout;
        boolean interrupted = false;
        while (!done.getAsBoolean()) {
            long left = deadline - System.nanoTime(); // [ns]
            if (left <= 0) break;
            try {
                wait.await(left);
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        return interrupted;
    }
}
