package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;
import palpix.hosttest.TypedHost;

/**
 * Calls from the threads applications call from: a pool's daemon thread, the listener itself,
 * and any thread before the first start and between sessions. Each child host runs on the real
 * library and simulated device, under -Xcheck:jni.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class AnyThreadTest {
    private static final double SPHERE_COVERAGE = Math.PI / 16; // of the window
    private static final double SQUARE_COVERAGE = 0.25;
    private static final double COVERAGE_TOLERANCE = 0.01;
    private static final Report CLOSED = new Report("stop", "closed", 0);
    /** The whole view captured under the frame clock: the journal's coverage tells the shape. */
    private static final Map<String, String> CAPTURED = Map.of("PALPIX_SIM_CLOCK", "frame:1",
            "PALPIX_SIM_CAPTURE", "viewport");

    @Test
    void aSessionStartedFromAPoolsDaemonThreadKeepsTheJvmAliveUntilItEnds() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("closeOn", "touch"); // the session's one end
            host.tell("startInPool", "300", "300");
            host.awaitLine("started\ttrue"::equals, "the pool's start");
            host.endInput(); // main returns at once: only the session keeps the JVM
            host.assertEndedWith(0);
            List<Report> reports = host.reports();
            assertEquals(CLOSED, reports.get(reports.size() - 1), host.transcript());
            assertTrue(reports.contains(new Report("touch", "yes", 1)), host.transcript());
        }
    }

    @Test
    void twoChangesFromTheListenerAreBothTakenInOrderAndFramesGoOn() throws Exception {
        Path journal = journal("listener-changes");
        try (ChildProcess host = ChildProcess.hostShell(withJournal(journal))) {
            host.tell("changeTwiceOn", "touch");
            host.tell("start", "300", "300");
            host.awaitLine("changedTwiceInListener"::equals, "the listener's two changes");
            // The device thread went on: frames take both, and a send waits for that.
            host.tell("send", "noop", "", "13");
            host.awaitLine("sent\t13"::equals, "a send behind the listener's changes");
            host.tell("close");
            host.awaitLine("closed"::equals, "the close");
            host.endInput();
            host.assertEndedWith(0);
            assertCoverages(journal, SPHERE_COVERAGE, SQUARE_COVERAGE, SPHERE_COVERAGE);
        }
    }

    @Test
    void startFromTheListenerIsRefusedAtOnceAndCloseThereEndsTheSessionAsClosed()
            throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("startOn", "stop");
            host.tell("closeOn", "window.display");
            host.tell("start", "300", "300");
            String refused = host.awaitLine(line -> line.startsWith("refused\tstartInListener"),
                    "the listener's start");
            host.tell("close"); // the session has ended already
            host.awaitLine("closed"::equals, "the close");
            host.endInput();
            host.assertEndedWith(0);

            assertEquals("refused\tstartInListener\tIllegalStateException\tstart() was called from"
                    + " the listener, on the device thread, which runs the session's end; start"
                    + " from another thread", refused, host.transcript());
            assertTrue(host.stdout().contains("closedInListener"), host.transcript());
            List<Report> reports = host.reports();
            assertEquals(2, reports.size(), host.transcript());
            assertEquals("window.display", reports.get(0).command, host.transcript());
            assertEquals(CLOSED, reports.get(1), host.transcript());
            assertEquals(List.of(), host.stderr(), host.transcript());
        }
    }

    @Test
    void shapeChangesBeforeTheFirstStartAndBetweenSessionsNeverWaitAndTheLastWins()
            throws Exception {
        Path journal = journal("changes-between-sessions");
        try (ChildProcess host = ChildProcess.hostShell(withJournal(journal))) {
            for (String[] change : new String[][] {{"SQUARE", "1"}, {"SPHERE", "2"},
                    {"SQUARE", "3"}}) {
                host.tell("change", change[0], change[1]);
            }
            host.awaitLine("changed\t3"::equals, "the changes before the first start");
            host.tell("start", "300", "300");
            host.awaitReport(r -> r.is("touch", "yes"), "the first session's touch");
            host.tell("close");
            host.awaitLine("closed"::equals, "the first close");
            for (String[] change : new String[][] {{"SPHERE", "4"}, {"SQUARE", "5"},
                    {"SPHERE", "6"}}) {
                host.tell("change", change[0], change[1]);
            }
            host.awaitLine("changed\t6"::equals, "the changes between sessions");
            host.tell("start", "300", "300");
            Report touch = new Report("touch", "yes", 1);
            host.awaitReport(r -> r.equals(touch)
                    && host.reports().stream().filter(touch::equals).count() == 2,
                    "the second session's touch");
            host.tell("close");
            host.endInput();
            host.assertEndedWith(0);
            // Each session's first frame drew the last shape asked for before it.
            assertCoverages(journal, SQUARE_COVERAGE, SPHERE_COVERAGE);
        }
    }

    @Test
    void aListenersExceptionReachesTheUncaughtHandlerAndTheTypedStop() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("uncaughtHandler");
            host.tell("failOn", "touch");
            host.tell("start", "300", "300");
            host.awaitReport(r -> r.is("stop", "listener-failed"), "the failed session's stop");
            host.endInput();
            host.assertEndedWith(0);
            assertTrue(host.stdout().contains("uncaught\tpalpix-device\tjava.lang"
                    + ".IllegalStateException: the listener fails on touch"), host.transcript());
        }
        try (ChildProcess typed = ChildProcess.hostShell(List.of(
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp", TestSettings.hostClassPath(),
                TypedHost.class.getName(), TypedHost.FAIL_ON_TOUCH), Map.of())) {
            typed.assertEndedWith(0);
            assertTrue(typed.stdout().contains("event Stopped[cause=LISTENER_FAILED,"
                    + " error=java.lang.IllegalStateException: thrown on touch]"),
                    typed.transcript());
        }
    }

    @Test
    void aSizeTheWindowSystemCannotMakeIsRefusedNamingTheLargestAndTheNextStartWorks()
            throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("start", "65536", "65536");
            String refused = host.awaitLine(line -> line.startsWith("refused\tstart")
                    || line.startsWith("started"), "the huge start");
            assertTrue(refused.matches("refused\tstart\tIllegalArgumentException\ta window of"
                    + " 65536 x 65536 pixels is larger than the GL renders here: at most"
                    + " (\\d+) x \\1"), refused + host.transcript());
            host.tell("start", "300", "300");
            host.awaitLine("started\ttrue"::equals, "the start after the refusal");
            host.tell("close");
            host.awaitLine("closed"::equals, "the close");
            host.endInput();
            host.assertEndedWith(0);
        }
    }

    private static Path journal(String name) throws Exception {
        Path journal = TestSettings.workDir().resolve(name + ".journal");
        Files.deleteIfExists(journal);
        return journal;
    }

    private static Map<String, String> withJournal(Path journal) {
        Map<String, String> environment = new java.util.HashMap<>(CAPTURED);
        environment.put("PALPIX_SIM_TRACE", journal.toString());
        return environment;
    }

    private static void assertCoverages(Path journal, double... expected) throws Exception {
        List<Double> coverage = Journal.read(journal).coverageChanges();
        String seen = "surface coverage changes " + coverage;
        assertEquals(expected.length, coverage.size(), seen);
        for (int i = 0; i < expected.length; i++) {
            assertEquals(expected[i], coverage.get(i), COVERAGE_TOLERANCE, seen);
        }
    }

    static List<String> lines(ChildProcess host, String prefix) {
        return host.stdout().stream().filter(l -> l.startsWith(prefix))
                .collect(Collectors.toList());
    }
}
