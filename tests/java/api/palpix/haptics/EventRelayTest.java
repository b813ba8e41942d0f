package palpix.haptics;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;
import java.util.Optional;
import java.util.concurrent.Executor;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Events handed to an executor that runs only when the test lets it, as a busy event dispatch
 * thread does: this test plays the device thread, which reports, and the executor's thread.
 */
@Timeout(value = 20, unit = TimeUnit.SECONDS)
class EventRelayTest {
    /** The tasks handed over, run only when the test says so. */
    private static final class HeldExecutor implements Executor {
        final ArrayDeque<Runnable> tasks = new ArrayDeque<>();
        int handedOver;

        @Override
        public void execute(Runnable task) {
            handedOver++;
            tasks.add(task);
        }

        /** Runs what is handed over, also what the tasks hand over as they run. */
        void runAll() {
            for (Runnable task; (task = tasks.poll()) != null; ) task.run();
        }
    }

    private final HeldExecutor executor = new HeldExecutor();
    private final List<HapticEvent> heard = new ArrayList<>();
    private final EventRelay relay = new EventRelay(executor, heard::add);

    /**
     * Reports separated by ";" as "COMMAND ARGS ID", "|" where the executor runs; then the
     * events the listener must have heard, separated by ";".
     */
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '/', value = {
        "positions while held: the latest / touch yes 1; position 0.1 0.1 1; position 0.2 0.2 1;"
                + " position 0.3 0.3 1; | / Touch[shapeId=1, touching=true];"
                + " Position[x=0.3, y=0.3, shapeId=1]",
        "a touch between positions: the latest on each side / position 0.1 0.1 1;"
                + " position 0.2 0.2 1; touch no 1; touch yes 1; position 0.4 0.4 1;"
                + " position 0.5 0.5 1; | / Position[x=0.2, y=0.2, shapeId=1];"
                + " Touch[shapeId=1, touching=false]; Touch[shapeId=1, touching=true];"
                + " Position[x=0.5, y=0.5, shapeId=1]",
        "an executor that keeps up: every position / position 0.1 0.1 1; |; position 0.2 0.2 1;"
                + " |; position 0.3 0.3 1; | / Position[x=0.1, y=0.1, shapeId=1];"
                + " Position[x=0.2, y=0.2, shapeId=1]; Position[x=0.3, y=0.3, shapeId=1]",
        "a session's other events: none dropped, in order / window.display 0 0 300 300 0;"
                + " touch yes 2;"
                + " touch no 2; touch yes 2; touch no 2; stop closed 0; |"
                + " / WindowShown[x=0, y=0, width=300, height=300];"
                + " Touch[shapeId=2, touching=true]; Touch[shapeId=2, touching=false];"
                + " Touch[shapeId=2, touching=true]; Touch[shapeId=2, touching=false];"
                + " Stopped[cause=CLOSED]",
    })
    void theListenerGetsTheLatestPositionAndEveryOtherEventInOrder(String name, String reports,
            String expected) {
        for (String step : reports.split(";")) {
            String report = step.trim();
            if (report.equals("|")) {
                executor.runAll();
                continue;
            }
            String[] fields = report.split(" ", -1);
            int id = Integer.parseInt(fields[fields.length - 1]);
            String args = String.join(" ", List.of(fields).subList(1, fields.length - 1));
            relay.addMessage(fields[0], args, id);
        }
        List<String> want = new ArrayList<>();
        for (String event : expected.split(";")) want.add(event.trim());
        assertEquals(want, heard.stream().map(HapticEvent::toString).toList());
    }

    @Test
    void anExecutorThatNeverRunsHoldsOneDeliveryAndTheLatestPosition() {
        int reports = 100_000;
        for (int i = 1; i <= reports; i++) relay.addMessage("position", i + ".0 0.5", 1);
        assertEquals(1, executor.handedOver, "one delivery handed over, however many reports");
        executor.runAll();
        assertEquals(List.of(new HapticEvent.Position(reports, 0.5, 1)), heard);
    }

    @Test
    void aListenerThatThrowsHearsOnlyTheStopAndTheExceptionGoesOnToTheExecutorsThread() {
        IllegalStateException fault = new IllegalStateException("the listener's fault");
        List<HapticEvent> heardHere = new ArrayList<>();
        int[] told = {0};
        EventRelay failing = new EventRelay(executor, event -> {
            heardHere.add(event);
            if (event instanceof HapticEvent.Touch) throw fault;
        });
        failing.onListenerFailure(() -> told[0]++);
        failing.addMessage("touch", "yes", 1);
        failing.addMessage("position", "0.5 0.5", 1);
        failing.addMessage("touch", "no", 1);
        assertSame(fault, assertThrows(IllegalStateException.class, executor::runAll));
        assertEquals(1, told[0], "the device is told once, to end the session");
        failing.addMessage("position", "0.6 0.6", 1); // on its way before the end
        failing.addMessage("stop", "listener-failed", 0);
        executor.runAll();
        assertEquals(List.of(new HapticEvent.Touch(1, true),
                new HapticEvent.Stopped(StopCause.LISTENER_FAILED, Optional.of(fault))),
                heardHere);

        failing.addMessage("window.display", "", 0); // the next session
        executor.runAll();
        assertEquals(new HapticEvent.WindowShown(0, 0, 0, 0), heardHere.get(heardHere.size() - 1));
    }

    @Test
    void anExecutorThatRefusesFailsTheReportAndALaterReportTriesAgain() {
        boolean[] refusing = {true};
        EventRelay refused = new EventRelay(task -> {
            if (refusing[0]) throw new RejectedExecutionException("shut down");
            executor.execute(task);
        }, heard::add);
        assertThrows(RejectedExecutionException.class,
                () -> refused.addMessage("touch", "yes", 1));
        refusing[0] = false;
        refused.addMessage("stop", "listener-failed", 0);
        executor.runAll();
        assertEquals(2, heard.size(), heard.toString());
        assertEquals(new HapticEvent.Touch(1, true), heard.get(0));
        HapticEvent.Stopped stopped = (HapticEvent.Stopped) heard.get(1);
        assertEquals(StopCause.LISTENER_FAILED, stopped.cause());
        assertEquals("shut down", stopped.error().orElseThrow().getMessage(),
                "the stop carries the refusal");
    }

    @Test
    void aNullExecutorOrListenerIsRefusedByName() {
        NullPointerException noExecutor = assertThrows(NullPointerException.class,
                () -> HapticDevice.withEvents(null, event -> {}));
        assertEquals("the Executor must not be null", noExecutor.getMessage());
        NullPointerException noListener = assertThrows(NullPointerException.class,
                () -> HapticDevice.withEvents(Runnable::run, null));
        assertEquals("the HapticEventListener must not be null", noListener.getMessage());
    }
}
