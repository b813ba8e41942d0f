package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.TestSettings;
import palpix.hosttest.TypedHost;

/** A host that knows only the typed layer, against the real library and simulated device. */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class TypedApiTest {
    private static final double SPHERE_COVERAGE = Math.PI / 16; // of the window
    private static final double SQUARE_COVERAGE = 0.25;
    private static final double COVERAGE_TOLERANCE = 0.01;
    private static final Pattern POSITION =
            Pattern.compile("event Position\\[x=(.+), y=(.+), shapeId=(-?\\d+)\\]");

    private static ChildProcess typedHost(Map<String, String> environment) throws Exception {
        return ChildProcess.hostShell(List.of(ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                TestSettings.hostClassPath(), TypedHost.class.getName()), environment);
    }

    @Test
    void aSessionHeardAsEventsAndDrivenByShape() throws Exception {
        Path journal = TestSettings.workDir().resolve("typed-host-journal.txt");
        Files.deleteIfExists(journal);
        // The whole view captured: its coverage tells the shape.
        try (ChildProcess host = typedHost(Map.of("PALPIX_SIM_CLOCK", "frame:40",
                "PALPIX_SIM_CAPTURE", "viewport", "PALPIX_SIM_TRACE", journal.toString()))) {
            host.assertEndedWith(0);
            int shape = Journal.read(journal).shapeId();
            List<String> events = host.stdout().stream().filter(line -> line.startsWith("event "))
                    .collect(Collectors.toList());
            assertTrue(events.get(0).matches(
                    "event WindowShown\\[x=-?\\d+, y=-?\\d+, width=300, height=300\\]"),
                    host.transcript());
            String touch = "event Touch[shapeId=" + shape + ", touching=true]";
            assertTrue(events.indexOf(touch) > 0, touch + host.transcript());
            List<Matcher> positions = events.stream().map(POSITION::matcher)
                    .filter(Matcher::matches).collect(Collectors.toList());
            assertTrue(positions.size() > 0, "positions" + host.transcript());
            for (Matcher position : positions) {
                for (int axis = 1; axis <= 2; axis++) {
                    double value = Double.parseDouble(position.group(axis));
                    assertTrue(value >= 0 && value <= 1, position.group() + " across the shape");
                }
                assertEquals(shape, Integer.parseInt(position.group(3)), position.group());
            }
            assertEquals("event Stopped[cause=CLOSED]", events.get(events.size() - 1),
                    host.transcript());
            assertEquals("closed", last(host.stdout()), host.transcript());

            // Shape.SPHERE sends "circle", the word the library acts on.
            List<Double> coverage = Journal.read(journal).coverageChanges();
            List<Double> expected = List.of(SPHERE_COVERAGE, SQUARE_COVERAGE, SPHERE_COVERAGE);
            assertEquals(expected.size(), coverage.size(), "surface coverage changes " + coverage);
            for (int i = 0; i < expected.size(); i++) {
                assertEquals(expected.get(i), coverage.get(i), COVERAGE_TOLERANCE,
                        "surface coverage changes " + coverage);
            }
        }
    }

    @Test
    void aFailedStartIsHeardWithItsCause() throws Exception {
        try (ChildProcess host = typedHost(Map.of("PALPIX_SIM_DEVICE", "absent"))) {
            host.assertEndedWith(0);
            assertEquals(List.of("Failed to initialize haptic device",
                    "event Stopped[cause=START_FAILED]", "started false"), host.stdout(),
                    host.transcript());
        }
    }

    private static String last(List<String> lines) {
        return lines.get(lines.size() - 1);
    }
}
