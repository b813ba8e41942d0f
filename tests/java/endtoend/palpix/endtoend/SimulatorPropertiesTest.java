package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.HostShell;
import palpix.hosttest.TestSettings;

/**
 * The simulated device set from Java: the palpix.sim.* system properties, given on the command
 * line or set at run time, take the values of the PALPIX_SIM_ variables, win over them, and are
 * read again at each start. A build against a vendor's toolkit ignores them and says so once.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class SimulatorPropertiesTest {
    private static final String SERVO_THREAD = "simhaptics-srv";
    private static final String HOVER = "1.000000"; // [view units] the pointer stylus's z, no press
    private static final int STYLUS_Z_FIELD = 3;
    private static final String UNKNOWN_LINE = "palpix-sim: palpix.sim.clok: not a setting of the"
            + " simulated device, ignored; the settings are palpix.sim.device, palpix.sim.clock,"
            + " palpix.sim.stylus, palpix.sim.path, palpix.sim.trace, palpix.sim.record and"
            + " palpix.sim.capture";
    private static final String VENDOR_LINE = "palpix: palpix.sim.device: the palpix.sim."
            + " properties set the simulated device, and this build uses a vendor's haptic"
            + " toolkit; ignored";
    private static final String BAD_CLOCK_LINE = "palpix-sim: palpix.sim.clock=fast: expected"
            + " \"realtime\" or \"frame:MS\" with MS a whole number of 1 ms steps from 1 to 60000";

    /** What a started host is checked for. */
    private interface Check {
        void on(ChildProcess host, Path recording) throws Exception;
    }

    static Stream<Arguments> settings() {
        Check servoThread = (host, recording) -> assertTrue(threads(host).contains(SERVO_THREAD),
                "the real-time clock's servo thread: " + threads(host));
        return Stream.of(
                Arguments.of("a property wins over its variable", Map.of("PALPIX_SIM_DEVICE",
                        "absent"), List.of("-Dpalpix.sim.device=present"), true, servoThread,
                        List.of()),
                Arguments.of("an empty property gives the default over its variable",
                        Map.of("PALPIX_SIM_CLOCK", "frame:40"), List.of("-Dpalpix.sim.clock="),
                        true, servoThread, List.of()),
                Arguments.of("the frame clock", Map.of(), List.of("-Dpalpix.sim.clock=frame:40"),
                        true, (Check) (host, recording) -> assertTrue(
                                !threads(host).contains(SERVO_THREAD),
                                "no servo thread: " + threads(host)), List.of()),
                Arguments.of("the pointer stylus", Map.of(),
                        List.of("-Dpalpix.sim.stylus=pointer", "-Dpalpix.sim.record=RECORDING"),
                        true, (Check) (host, recording) -> {
                            host.tell("close"); // the session's end writes the recording out
                            host.awaitLine("closed"::equals, "the close");
                            assertEquals(HOVER, firstStylusZ(recording),
                                    "the stylus hovers: no mouse press");
                        },
                        List.of()),
                Arguments.of("an unknown property is named in one line", Map.of(),
                        List.of("-Dpalpix.sim.clok=frame:40"), true, servoThread,
                        List.of(UNKNOWN_LINE)),
                Arguments.of("a value not understood names the property", Map.of(),
                        List.of("-Dpalpix.sim.clock=fast"), false,
                        (Check) (host, recording) -> {
                            host.tell("startFailure");
                            host.awaitLine("startFailure\tBAD_DEVICE_SETTINGS"::equals, "why");
                        }, List.of(BAD_CLOCK_LINE)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("settings")
    void propertiesSetTheSimulatedDevice(String name, Map<String, String> environment,
            List<String> properties, boolean started, Check check, List<String> stderr)
            throws Exception {
        assumeTrue(simulatedDevice(), "the library links the simulated device");
        Path recording = TestSettings.workDir().resolve("sim-properties.csv");
        Files.deleteIfExists(recording);
        List<String> launch = new ArrayList<>();
        for (String property : properties) {
            launch.add(property.replace("RECORDING", recording.toString()));
        }
        launch.addAll(List.of(ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                TestSettings.hostClassPath(), HostShell.class.getName()));
        try (ChildProcess host = ChildProcess.hostShell(launch, environment)) {
            host.tell("start", "300", "300");
            host.awaitLine(("started\t" + started)::equals, "start's outcome");
            if (started) host.awaitReport(r -> r.command.equals("window.display"), "a frame");
            check.on(host, recording);
            host.tell("close");
            host.awaitLine("closed"::equals, "the close");
            host.endInput();
            host.assertEndedWith(0);
            assertEquals(stderr, host.stderr(), host.transcript());
        }
    }

    @Test
    void aPropertySetAtRunTimeAppliesToTheNextStart() throws Exception {
        assumeTrue(simulatedDevice(), "the library links the simulated device");
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            String[][] steps = {
                {"start", "true"},
                {"property", "palpix.sim.device", "absent"},
                {"start", "false"},
                {"clearProperty", "palpix.sim.device"},
                {"start", "true"},
            };
            int starts = 0;
            for (String[] step : steps) {
                if (!step[0].equals("start")) {
                    host.tell(step);
                    host.awaitLine(("property\t" + step[1])::equals, String.join(" ", step));
                    continue;
                }
                starts++;
                host.tell("start", "300", "300");
                awaitNth(host, "started\t" + step[1], starts, step);
                if (step[1].equals("true")) {
                    host.tell("close");
                } else {
                    host.tell("startFailure");
                    host.awaitLine("startFailure\tNO_DEVICE"::equals, "the absent device");
                }
            }
            host.endInput();
            host.assertEndedWith(0);
        }
    }

    @Test
    void aVendorBuildIgnoresThemAndSaysSoOnce() throws Exception {
        assumeFalse(simulatedDevice(), "the library links a vendor's toolkit");
        try (ChildProcess host = ChildProcess.hostShell(List.of("-Dpalpix.sim.device=absent",
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp", TestSettings.hostClassPath(),
                HostShell.class.getName()), Map.of())) {
            for (int start = 1; start <= 2; start++) {
                host.tell("start", "300", "300");
                awaitNth(host, "started\ttrue", start, new String[] {"start"});
                host.tell("close");
            }
            host.endInput();
            host.assertEndedWith(0);
            assertEquals(List.of(VENDOR_LINE), host.stderr(), host.transcript());
        }
    }

    /** The host jar carries the libraries when the library links the simulated device. */
    private static boolean simulatedDevice() {
        return TestSettings.jarCarriesLibraries();
    }

    /** Waits for the n-th line of all "started" lines to be this one. */
    private static void awaitNth(ChildProcess host, String line, int n, String[] step)
            throws InterruptedException {
        host.awaitLine(l -> l.startsWith("started\t") && host.stdout().stream()
                .filter(s -> s.startsWith("started\t")).count() >= n, "start " + n);
        List<String> outcomes = host.stdout().stream().filter(s -> s.startsWith("started\t"))
                .toList();
        assertEquals(line, outcomes.get(n - 1), "start " + n + " after " + String.join(" ", step)
                + host.transcript());
    }

    /** The names of the child's threads, as the kernel has them. */
    private static List<String> threads(ChildProcess host) throws IOException {
        List<String> names = new ArrayList<>();
        try (Stream<Path> tasks = Files.list(Path.of("/proc", Long.toString(host.pid()), "task"))) {
            for (Path task : (Iterable<Path>) tasks::iterator) {
                names.add(Files.readString(task.resolve("comm")).trim());
            }
        }
        return names;
    }

    private static String firstStylusZ(Path recording) throws IOException {
        List<String> steps = Files.readAllLines(recording);
        assertTrue(steps.size() > 1, "no step recorded");
        return steps.get(1).split(",")[STYLUS_Z_FIELD];
    }
}
