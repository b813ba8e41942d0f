package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;

/**
 * The stylus, on a fixed path under the frame clock, comes down on the shape's centre to below
 * its surface, strokes right out of its footprint and lifts; the host hears touch, positions and
 * untouch, in that order.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class ContactTest {
    private static final int STEPS_PER_FRAME = 4; // [ms of device time]
    /** The path: {T [ms], X, Y, Z [view units]}. */
    private static final double[][] PATH = {
        {0, 0, 0, 0.9},      // held above the centre while the first frames run
        {300, 0, 0, 0.9},
        {1500, 0, 0, -0.3},  // down through both shapes' surfaces, 0.001 a millisecond
        {2500, 0.8, 0, -0.3}, // right, out past the footprint's edge at x = 0.5
        {2800, 0.8, 0, 0.9}, // up
    };
    private static final int T = 0;
    private static final int Z = 3;
    /** How far from the surface the touch may come [view units]: two frames of descent. */
    private static final double TOUCH_Z_TOLERANCE = 0.02;
    private static final double POSITION_TOLERANCE = 0.01;
    private static final double CENTRE = 0.5;
    private static final double LAST_POSITION_ABOVE = 0.9;
    private static final int FEWEST_POSITIONS = 10;
    private static final String TOUCH_EVENT = "event HL_EVENT_TOUCH ";

    enum Shape {
        SPHERE(null, 0.5),
        SQUARE("square", 0.0);

        final String change; // the "change" argument that selects it; null: selected at start
        final double frontZ; // [view units] the surface's height over the centre

        Shape(String change, double frontZ) {
            this.change = change;
            this.frontZ = frontZ;
        }
    }

    @ParameterizedTest(name = "{0}")
    @EnumSource(Shape.class)
    void touchThenPositionsAlongTheStrokeThenUntouch(Shape shape) throws Exception {
        String name = "contact-" + shape.name().toLowerCase(Locale.ROOT);
        Path path = writePath(TestSettings.workDir().resolve(name + ".path"));
        Path journalFile = TestSettings.workDir().resolve(name + ".journal");
        List<Report> reports;
        try (ChildProcess host = ChildProcess.hostShell(Map.of(
                "PALPIX_SIM_CLOCK", "frame:" + STEPS_PER_FRAME,
                "PALPIX_SIM_PATH", path.toString(),
                "PALPIX_SIM_TRACE", journalFile.toString()))) {
            // Sent before start, the change is taken by the very first frame.
            if (shape.change != null) host.tell("send", "change", shape.change, "9");
            host.tell("start", "400", "400");
            host.awaitLine("started\ttrue"::equals, "start's outcome");
            host.awaitReport(r -> r.is("touch", "no"), "untouch");
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
            reports = contactReports(host.reports());
        }

        Journal journal = Journal.read(journalFile);
        int shapeId = journal.shapeId();
        assertTrue(reports.size() >= 2, "contact reports " + reports);
        assertEquals(new Report("touch", "yes", shapeId), reports.get(0), "first " + reports);
        assertEquals(new Report("touch", "no", shapeId), reports.get(reports.size() - 1),
                "last " + reports);
        List<double[]> positions = positionsBetween(reports);
        assertStrokeRight(positions);

        int frames = journal.framesBefore(line -> line.startsWith(TOUCH_EVENT), "touch event");
        double touchZ = pathZ(frames * STEPS_PER_FRAME);
        assertEquals(shape.frontZ, touchZ, TOUCH_Z_TOLERANCE,
                "the stylus's z when it touched, in frame " + frames);
    }

    /** X rises from the centre towards the right edge; y stays on the centre line. */
    private static void assertStrokeRight(List<double[]> positions) {
        String seen = "positions " + describe(positions);
        assertTrue(positions.size() >= FEWEST_POSITIONS, seen);
        assertEquals(CENTRE, positions.get(0)[0], POSITION_TOLERANCE * 5, seen);
        double last = positions.get(positions.size() - 1)[0];
        assertTrue(last > LAST_POSITION_ABOVE && last < 1 + POSITION_TOLERANCE, seen);
        for (int i = 0; i < positions.size(); i++) {
            assertEquals(CENTRE, positions.get(i)[1], 0.0, seen);
            if (i > 0) assertTrue(positions.get(i)[0] >= positions.get(i - 1)[0], seen);
        }
    }

    /** The position reports between the first touch and the untouch; nothing else there. */
    private static List<double[]> positionsBetween(List<Report> reports) {
        List<double[]> positions = new ArrayList<>();
        for (Report report : reports.subList(1, reports.size() - 1)) {
            assertEquals("position", report.command, "between touch and untouch: " + reports);
            String[] values = report.args.split(" ");
            assertEquals(2, values.length, report.toString());
            positions.add(new double[] {Double.parseDouble(values[0]),
                    Double.parseDouble(values[1])});
        }
        return positions;
    }

    private static List<Report> contactReports(List<Report> all) {
        List<Report> contact = new ArrayList<>();
        for (Report report : all) {
            if (report.command.equals("touch") || report.command.equals("position")) {
                contact.add(report);
            }
        }
        return contact;
    }

    private static Path writePath(Path file) throws Exception {
        StringBuilder text = new StringBuilder("# T [ms]  X Y Z [view units]\n");
        for (double[] point : PATH) {
            text.append(String.format(Locale.ROOT, "%.0f %g %g %g%n",
                    point[0], point[1], point[2], point[3]));
        }
        Files.writeString(file, text);
        return file;
    }

    /** The path's z at a time [ms], linear between points. */
    private static double pathZ(double t) {
        for (int i = 1; i < PATH.length; i++) {
            if (t <= PATH[i][T]) {
                double[] a = PATH[i - 1];
                double[] b = PATH[i];
                return a[Z] + (b[Z] - a[Z]) * (t - a[T]) / (b[T] - a[T]);
            }
        }
        return PATH[PATH.length - 1][Z];
    }

    private static String describe(List<double[]> positions) {
        StringBuilder text = new StringBuilder();
        for (double[] p : positions) {
            text.append(String.format(Locale.ROOT, " (%f %f)", p[0], p[1]));
        }
        return text.toString();
    }
}
