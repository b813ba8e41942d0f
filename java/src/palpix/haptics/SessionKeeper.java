package palpix.haptics;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * The thread "palpix-session", one for each session, made by its start: it keeps the process
 * alive while the session runs, whichever thread started it (a daemon, a pool's, the event
 * dispatch thread), as a window toolkit's event thread does. It is also the one that waits on the
 * device's monitor for the start's answer, which the library gives holding that monitor for as
 * long as the device takes to open: the starting thread waits for this one, up to a deadline.
 * Until the session has left the library it feeds the device the commands the listener queued.
 */
final class SessionKeeper {
    static final String NAME = "palpix-session";

    /** Counted down once the start's answer has been taken into the device's state. */
    private final CountDownLatch answered = new CountDownLatch(1);

    /** What the keeper does on its thread: answers, then keeps the session. */
    interface Work {
        void keep(SessionKeeper keeper);
    }

    private SessionKeeper() {}

    /** Starts the keeper of a session about to begin; never a daemon. */
    static SessionKeeper start(Work work) {
        SessionKeeper keeper = new SessionKeeper();
        Thread thread = new Thread(() -> work.keep(keeper), NAME);
        thread.setDaemon(false);
        thread.start();
        return keeper;
    }

    /** Called by the keeper's work once the answer is in the device's state. */
    void answered() {
        answered.countDown();
    }

    /**
     * Waits at most {@code timeout} [s] for the answer, going on through interrupts; returns
     * whether an interrupt came.
     */
    boolean awaitAnswer(long timeout) {
        return Waits.until(TimeUnit.SECONDS.toNanos(timeout), this::hasAnswer,
                left -> answered.await(left, TimeUnit.NANOSECONDS));
    }

    boolean hasAnswer() {
        return answered.getCount() == 0;
    }
}
