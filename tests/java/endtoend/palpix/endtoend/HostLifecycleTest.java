package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import palpix.haptics.HapticDevice;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;

/** A host application's whole life in a child JVM: start, commands, dispose. */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class HostLifecycleTest {
    private static final double SPHERE_COVERAGE = Math.PI / 16;
    private static final double SQUARE_COVERAGE = 0.25;
    private static final double COVERAGE_TOLERANCE = 0.01;
    private static final Report STOP = new Report("stop", "", 0);

    @Test
    void withoutADeviceStartSaysNoAfterStopAndCanBeTriedAgain() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_DEVICE", "absent"))) {
            host.tell("start", "400", "300");
            host.awaitLine("started\tfalse"::equals, "first start's outcome");
            host.tell("send", "change", "square", "1");
            host.awaitLine(line -> line.startsWith("refused\tsend"), "refused send");
            host.tell("start", "400", "300");
            host.awaitLine(line -> line.startsWith("started\tfalse") && countOf(host, line) == 2,
                    "second start's outcome");
            host.endInput();
            host.assertEndedWith(0);

            List<String> out = host.stdout();
            String firstAttempt = "Failed to initialize haptic device\n"
                    + "report\tstop\tstart-failed\t0\n"
                    + "started\tfalse";
            assertEquals(firstAttempt + "\n"
                    + "refused\tsend\tIllegalStateException\tthe device is not running: it failed"
                    + " to start\n" + firstAttempt, String.join("\n", out), host.transcript());
            assertEquals(List.of(), host.stderr(), host.transcript());
        }
    }

    static Stream<Arguments> failedStarts() {
        return Stream.of(
                Arguments.of("no device", Map.of("PALPIX_SIM_DEVICE", "absent"), "NO_DEVICE", ""),
                Arguments.of("a setting not understood", Map.of("PALPIX_SIM_CLOCK", "frame:fast"),
                        "BAD_DEVICE_SETTINGS", "palpix-sim: PALPIX_SIM_CLOCK=frame:fast: "));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("failedStarts")
    void aFailedStartSaysWhyAndTheStandardErrorStaysAsItWas(String name,
            Map<String, String> environment, String cause, String errorStart) throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(environment)) {
            host.tell("startFailure");
            host.tell("start", "400", "300");
            host.awaitLine("started\tfalse"::equals, "the start's outcome");
            host.tell("startFailure");
            host.endInput();
            host.assertEndedWith(0);

            assertEquals(List.of("startFailure\tnone", "Failed to initialize haptic device",
                    "report\tstop\tstart-failed\t0", "started\tfalse", "startFailure\t" + cause),
                    host.stdout(), host.transcript());
            List<String> errors = host.stderr();
            assertEquals(errorStart.isEmpty() ? 0 : 1, errors.size(), host.transcript());
            if (!errorStart.isEmpty()) {
                assertTrue(errors.get(0).startsWith(errorStart), host.transcript());
            }
        }
    }

    static Stream<Arguments> quietStarts() {
        return Stream.of(
                Arguments.of("a device", Map.of(), "started\ttrue"),
                Arguments.of("no device", Map.of("PALPIX_SIM_DEVICE", "absent"), "started\tfalse"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("quietStarts")
    void palpixQuietSilencesTheStartUpLineAndNothingElse(String name,
            Map<String, String> environment, String outcome) throws Exception {
        List<String> launch = List.of("-D" + HapticDevice.QUIET_PROPERTY + "=true",
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp", TestSettings.hostClassPath(),
                palpix.hosttest.HostShell.class.getName());
        try (ChildProcess host = ChildProcess.hostShell(launch, environment)) {
            host.tell("start", "300", "300");
            host.awaitLine(outcome::equals, "the start's outcome");
            host.tell("close");
            host.awaitLine("closed"::equals, "the close");
            host.endInput();
            host.assertEndedWith(0);
            List<String> lines = host.stdout();
            assertTrue(lines.contains(outcome), host.transcript());
            assertTrue(lines.stream().noneMatch(line -> line.startsWith("Haptic device")
                    || line.startsWith("Failed to initialize")), host.transcript());
            assertTrue(lines.stream().anyMatch(line -> line.startsWith("report\tstop")),
                    host.transcript());
        }
    }

    @Test
    void noStartWhileAFailedStartsThreadIsStillInTheLibrary() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_DEVICE", "absent"))) {
            // The listener keeps the failed start's device thread in "stop", inside the library.
            host.tell("holdStop");
            host.tell("startInBackground", "400", "300");
            host.awaitLine("report\tstop\tstart-failed\t0"::equals, "the failed start's stop");
            host.tell("start", "400", "300");
            String second = host.awaitLine(
                    line -> line.startsWith("refused\tstart") || line.startsWith("started"),
                    "the second start's outcome");
            assertEquals("refused\tstart\tIllegalStateException\tthis HapticDevice's last start"
                    + " has not left the library yet (its listener is still busy with \"stop\");"
                    + " start it again once that has returned", second, host.transcript());
            host.tell("releaseStop");
            host.awaitLine("started\tfalse"::equals, "the failed start returning");
            host.tell("start", "400", "300");
            host.awaitLine(line -> line.startsWith("started\tfalse") && countOf(host, line) == 2,
                    "the start after the thread ended");
            host.endInput();
            host.assertEndedWith(0);

            assertEquals(List.of(), host.stderr(), host.transcript());
        }
    }

    @Test
    void eachCommandIsTakenInTurnAndDisposeEndsTheProcess() throws Exception {
        Path journal = TestSettings.workDir().resolve("lifecycle.journal");
        // The whole view captured: its coverage tells the shape.
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_CLOCK", "frame:1",
                "PALPIX_SIM_CAPTURE", "viewport", "PALPIX_SIM_TRACE", journal.toString()))) {
            host.tell("start", "400", "300");
            host.awaitLine("started\ttrue"::equals, "start's outcome");
            // After the first frame's report, so that frame draws the sphere before any change.
            host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            String[][] commands = {
                {"change", "square", "1"}, {"change", "circle", "2"}, {"change", "square", "3"},
                {"hello", "world", "4"} // taken once the third is, and ignored
            };
            for (String[] command : commands) host.tell("send", command[0], command[1], command[2]);
            host.awaitLine("sent\t4"::equals, "the last send returning");
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);

            assertTrue(host.stdout().contains("Haptic device successfully initialized"),
                    host.transcript());
            assertTrue(host.stderr().contains("Haptic device disposed"), host.transcript());
            List<Report> reports = host.reports();
            assertEquals("window.display", reports.get(0).command, host.transcript());
            assertTrue(reports.get(0).args.matches("-?\\d+ -?\\d+ 400 300"),
                    "the window's place and size: " + reports.get(0));
            assertEquals(1, reports.stream().filter(r -> r.command.equals("window.display"))
                    .count(), host.transcript());
            assertEquals(STOP, reports.get(reports.size() - 1), host.transcript());
            assertEquals(1, reports.stream().filter(STOP::equals).count(), host.transcript());

            List<Double> coverage = Journal.read(journal).coverageChanges();
            List<Double> expected = List.of(SPHERE_COVERAGE, SQUARE_COVERAGE, SPHERE_COVERAGE,
                    SQUARE_COVERAGE);
            assertEquals(expected.size(), coverage.size(), "surface coverage changes " + coverage);
            for (int i = 0; i < expected.size(); i++) {
                assertEquals(expected.get(i), coverage.get(i), COVERAGE_TOLERANCE,
                        "surface coverage changes " + coverage);
            }
        }
    }

    private static long countOf(ChildProcess host, String line) {
        return host.stdout().stream().filter(line::equals).collect(Collectors.counting());
    }
}
