package palpix.hosttest;

import java.util.ArrayList;
import java.util.EnumMap;
import java.util.EnumSet;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.Set;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticEvent;
import palpix.haptics.Shape;
import palpix.haptics.StopCause;

/**
 * A host whose threads call a device at random, for a test that runs it as a child JVM under a
 * window manager: in each round a few callers (pool threads, daemons) start, change, send, close
 * or dispose at once, or have the window manager close the window, while the listener throws,
 * changes, sends, closes and tries to start on some of its events. After every round it checks
 * what must hold whatever the order: at most one session open, one "stop" for each session, each
 * ending's cause one that was asked for, every call back within its deadline. It prints each
 * breach as a "violation" line, every stop as "event ...", and "summary ..." before main returns
 * (or "disposing" once a dispose went ahead: the process then ends with the dispose's status).
 *
 * <p>Arguments: the seed and the number of rounds.
 */
public final class RandomSessions {
    private static final String WINDOW_NAME = "^Haptic Device Window$";
    private static final int CALLERS = 3;
    private static final int MOST_DELAY_MS = 30;
    /** Beyond each call's own deadline, for a busy machine [ms]. */
    private static final long SLACK_MS = 5000;
    /** What a call that must not wait may take [ms]: from the listener, dispose, queries. */
    private static final long PROMPT_MS = 1000;
    /** A size no window system here makes [pixels]. */
    private static final int HUGE = 65536;
    private static final int SIZE = 240;

    private enum Verb { START, START_HUGE, CHANGE, SEND, CLOSE, DISPOSE, WINDOW_MANAGER_CLOSE, PAUSE }

    /** What the round's checks know; guarded by itself. */
    private static final class Ledger {
        int sessions; // starts that returned true
        int stops;    // stops of those sessions
        int failedStops; // stops of starts refused or failed
        int refusedStarts; // starts that reached the library and were refused (size)
        /** The ends asked for since the last stop. */
        final Set<StopCause> asked = EnumSet.noneOf(StopCause.class);
        /**
         * Closes by callers and by the window manager under way: a close asked for as one session
         * ends may end the next, once it waited for that one's start.
         */
        final Map<StopCause, Integer> underWay = new EnumMap<>(StopCause.class);
        Throwable thrown; // what the listener threw since the last stop
        int handled;      // exceptions the uncaught-exception handler received
        int thrownCount;
        final List<String> violations = new ArrayList<>();
        boolean disposing;
    }

    private final Ledger ledger = new Ledger();
    private final Random plan;
    /** The device thread's own. */
    private final Random listenerPlan;
    private final HapticDevice device;

    private RandomSessions(long seed) {
        plan = new Random(seed);
        listenerPlan = new Random(~seed);
        device = HapticDevice.withEvents(this::onEvent);
    }

    public static void main(String[] arguments) throws Exception {
        long seed = Long.parseLong(arguments[0]);
        int rounds = Integer.parseInt(arguments[1]);
        RandomSessions host = new RandomSessions(seed);
        Thread.setDefaultUncaughtExceptionHandler((thread, thrown) -> host.handled(thrown));
        host.run(rounds);
    }

    private void run(int rounds) throws Exception {
        ExecutorService callers = Executors.newFixedThreadPool(CALLERS, work -> {
            Thread caller = new Thread(work, "caller");
            caller.setDaemon(true); // a session must keep the JVM alive of itself
            return caller;
        });
        for (int round = 0; round < rounds && !disposing(); round++) {
            runRound(callers, round, rounds);
            check(round, false);
        }
        if (disposing()) {
            Thread.sleep(TimeUnit.SECONDS.toMillis(ChildProcess.DEADLINE)); // the end comes first
            return;
        }
        ask(StopCause.CLOSED);
        timed("close", HapticDevice.CLOSE_DEADLINE_SECONDS, device::close);
        awaitStops();
        check(rounds, true);
        synchronized (ledger) {
            say("summary", "sessions=" + ledger.sessions, "stops=" + ledger.stops,
                    "thrown=" + ledger.thrownCount, "violations=" + ledger.violations.size());
        }
    }

    /** The round's calls, each on a caller of its own, let go together. */
    private void runRound(ExecutorService callers, int round, int rounds) throws Exception {
        int count = 1 + plan.nextInt(CALLERS);
        CountDownLatch go = new CountDownLatch(1);
        List<Future<?>> calls = new ArrayList<>();
        for (int i = 0; i < count; i++) {
            Verb verb = pick(round, rounds);
            int delay = plan.nextInt(MOST_DELAY_MS + 1);
            Shape shape = plan.nextBoolean() ? Shape.SQUARE : Shape.SPHERE;
            calls.add(callers.submit(() -> {
                go.await();
                Thread.sleep(delay);
                call(verb, shape);
                return null;
            }));
        }
        go.countDown();
        for (Future<?> call : calls) {
            call.get(ChildProcess.DEADLINE, TimeUnit.SECONDS);
        }
    }

    private Verb pick(int round, int rounds) {
        int roll = plan.nextInt(100);
        if (roll < 25) return Verb.START;
        if (roll < 30) return Verb.START_HUGE;
        if (roll < 45) return Verb.CHANGE;
        if (roll < 55) return Verb.SEND;
        if (roll < 75) return Verb.CLOSE;
        if (roll < 88) return Verb.WINDOW_MANAGER_CLOSE;
        // A dispose ends the process: late in the run, and rarely.
        if (roll < 90 && round >= rounds / 2) return Verb.DISPOSE;
        return Verb.PAUSE;
    }

    private void call(Verb verb, Shape shape) throws Exception {
        switch (verb) {
            case START:
                start(SIZE);
                break;
            case START_HUGE:
                start(HUGE);
                break;
            case CHANGE:
                timed("change", HapticDevice.SEND_DEADLINE_SECONDS, () -> device.change(shape, 1));
                break;
            case SEND:
                timed("send", HapticDevice.SEND_DEADLINE_SECONDS,
                        () -> device.send("change", shape.word(), 2));
                break;
            case CLOSE:
                underWay(StopCause.CLOSED, () -> timed("close",
                        HapticDevice.CLOSE_DEADLINE_SECONDS, device::close));
                break;
            case DISPOSE:
                dispose();
                break;
            case WINDOW_MANAGER_CLOSE:
                closeByWindowManager();
                break;
            case PAUSE:
                break;
        }
    }

    private void start(int size) throws Exception {
        long began = System.nanoTime();
        try {
            boolean started = device.start(size, size);
            synchronized (ledger) {
                if (started && size == HUGE) violation("start " + size + " returned true");
                if (started) ledger.sessions++;
                if (!started) violation("start " + size + " returned false");
            }
        } catch (IllegalArgumentException refused) {
            if (size != HUGE || !refused.getMessage().contains("larger than the GL renders here")) {
                violation("start " + size + " refused: " + refused);
            }
            synchronized (ledger) {
                ledger.refusedStarts++;
            }
        } catch (IllegalStateException refused) {
            // Another session runs, or this one: refused at once.
        }
        long bound = HapticDevice.CLOSE_DEADLINE_SECONDS + HapticDevice.START_DEADLINE_SECONDS
                + 5;
        overdue("start", began, TimeUnit.SECONDS.toMillis(bound) + SLACK_MS);
    }

    private void dispose() {
        long began = System.nanoTime();
        try {
            synchronized (ledger) {
                ledger.asked.add(StopCause.DISPOSED);
            }
            device.dispose();
            synchronized (ledger) {
                ledger.disposing = true;
            }
            say("disposing");
        } catch (IllegalStateException refused) {
            // Not running, or its end has begun.
        }
        overdue("dispose", began, PROMPT_MS);
    }

    private void closeByWindowManager() throws Exception {
        Process search = new ProcessBuilder("xdotool", "search", "--all", "--pid",
                Long.toString(ProcessHandle.current().pid()), "--name", WINDOW_NAME)
                .redirectErrorStream(true).start();
        List<String> windows = new String(search.getInputStream().readAllBytes()).lines()
                .filter(line -> line.matches("\\d+")).collect(java.util.stream.Collectors.toList());
        search.waitFor();
        for (String window : windows) {
            underWay(StopCause.WINDOW_CLOSED, () -> {
                Process close = new ProcessBuilder("wmctrl", "-i", "-c", window)
                        .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.DISCARD)
                        .start();
                close.waitFor();
            });
        }
    }

    /** Runs an end's call with the end allowed while it is under way, and till the next stop. */
    private void underWay(StopCause end, Call call) throws Exception {
        synchronized (ledger) {
            ledger.asked.add(end);
            ledger.underWay.merge(end, 1, Integer::sum);
        }
        try {
            call.run();
        } finally {
            synchronized (ledger) {
                ledger.underWay.merge(end, -1, Integer::sum);
            }
        }
    }

    /** The listener, on the device thread. */
    private void onEvent(HapticEvent event) {
        if (event instanceof HapticEvent.Stopped) {
            stopped((HapticEvent.Stopped) event);
            return;
        }
        boolean touch = event instanceof HapticEvent.Touch && ((HapticEvent.Touch) event).touching();
        if (!touch && !(event instanceof HapticEvent.WindowShown)) return;
        int roll = listenerPlan.nextInt(100);
        if (roll < 15) {
            IllegalStateException thrown = new IllegalStateException("thrown by the listener");
            synchronized (ledger) {
                ledger.asked.add(StopCause.LISTENER_FAILED);
                ledger.thrown = thrown;
                ledger.thrownCount++;
            }
            throw thrown;
        }
        if (roll < 30) {
            listenerCall("change", () -> {
                device.change(Shape.SQUARE, 3);
                device.change(Shape.SPHERE, 4);
            });
        } else if (roll < 40) {
            ask(StopCause.CLOSED);
            listenerCall("close", device::close);
        } else if (roll < 50) {
            listenerCall("send", () -> device.send("noop", "", 5));
        } else if (roll < 60) {
            long began = System.nanoTime();
            try {
                device.start(SIZE, SIZE);
                violation("start from the listener went ahead");
            } catch (IllegalStateException refused) {
                if (!refused.getMessage().contains("start from another thread")) {
                    violation("start from the listener: " + refused);
                }
            }
            overdue("start from the listener", began, PROMPT_MS);
        }
    }

    private void stopped(HapticEvent.Stopped stop) {
        say("event", stop.toString());
        synchronized (ledger) {
            StopCause cause = stop.cause();
            if (cause == StopCause.START_FAILED) {
                ledger.failedStops++;
                return;
            }
            ledger.stops++;
            boolean asked = ledger.asked.contains(cause)
                    || ledger.underWay.getOrDefault(cause, 0) > 0;
            if (cause != StopCause.DISPOSED && !asked) {
                violation("a stop " + cause + " that nothing asked for: " + ledger.asked);
            }
            if (cause == StopCause.LISTENER_FAILED
                    && !stop.error().equals(java.util.Optional.ofNullable(ledger.thrown))) {
                violation("a listener's stop without its exception: " + stop);
            }
            if (ledger.thrown == null && stop.error().isPresent()) {
                violation("an exception no listener threw: " + stop);
            }
            ledger.asked.clear();
            ledger.thrown = null;
        }
    }

    /** Checks what holds between rounds, and at the end when nothing runs any more. */
    private void check(int round, boolean atEnd) {
        synchronized (ledger) {
            int open = ledger.sessions - ledger.stops;
            if (open < 0 || open > 1 || atEnd && open != 0) {
                violation("after round " + round + ": " + ledger.sessions + " sessions, "
                        + ledger.stops + " stops");
            }
            if (ledger.failedStops > ledger.refusedStarts) {
                violation("after round " + round + ": " + ledger.failedStops
                        + " failed starts' stops for " + ledger.refusedStarts + " refused starts");
            }
            if (ledger.handled != ledger.thrownCount && atEnd) {
                violation(ledger.thrownCount + " thrown, " + ledger.handled + " handled");
            }
        }
    }

    /** At the end: the last session's stop may still be on its way when close returned early. */
    private void awaitStops() throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
        while (System.nanoTime() < deadline) {
            synchronized (ledger) {
                if (ledger.sessions == ledger.stops) return;
            }
            Thread.sleep(MOST_DELAY_MS);
        }
    }

    private void handled(Throwable thrown) {
        synchronized (ledger) {
            ledger.handled++;
        }
        say("uncaught", Thread.currentThread().getName(), thrown.toString());
    }

    private boolean disposing() {
        synchronized (ledger) {
            return ledger.disposing;
        }
    }

    private void ask(StopCause cause) {
        synchronized (ledger) {
            ledger.asked.add(cause);
        }
    }

    private interface Call {
        void run() throws Exception;
    }

    /** A call from another thread, within its deadline [s]; a refusal is fine. */
    private void timed(String verb, long deadline, Call call) throws Exception {
        long began = System.nanoTime();
        try {
            call.run();
        } catch (IllegalStateException refused) {
            // Refused as the device's state had it.
        }
        overdue(verb, began, TimeUnit.SECONDS.toMillis(deadline) + SLACK_MS);
    }

    /** A call from the listener: never waits; a refusal is fine. */
    private void listenerCall(String verb, Call call) {
        long began = System.nanoTime();
        try {
            call.run();
        } catch (IllegalStateException refused) {
            // The session's end has begun.
        } catch (Exception unexpected) {
            violation(verb + " from the listener: " + unexpected);
        }
        overdue(verb + " from the listener", began, PROMPT_MS);
    }

    private void overdue(String verb, long began, long boundMs) {
        long took = TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - began);
        if (took > boundMs) violation(verb + " took " + took + " ms, beyond " + boundMs + " ms");
    }

    private void violation(String what) {
        synchronized (ledger) {
            ledger.violations.add(what);
        }
        say("violation", what);
    }

    private static void say(String... fields) {
        System.out.println(String.join(HostShell.FIELD_SEPARATOR, fields));
    }
}
