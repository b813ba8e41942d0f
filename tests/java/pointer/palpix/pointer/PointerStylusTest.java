package palpix.pointer;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.Xdotool;

/**
 * The mouse drives the simulated stylus: on a real window, with the real X pointer moved and
 * pressed by xdotool, the host hears "touch" "yes" where the button went down over the sphere,
 * positions that follow the pointer across it to its edge, and "touch" "no" once the pointer
 * has crossed the edge. The window is not square: the pointer maps through the view, the largest
 * square centred in it.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class PointerStylusTest {
    private static final int WIDTH = 400; // [pixels]
    private static final int HEIGHT = 300;
    private static final int SIDE = Math.min(WIDTH, HEIGHT); // [pixels] of the view
    private static final int MARGIN = (WIDTH - SIDE) / 2; // [pixels] left of the view
    private static final int ROW = 130; // [pixels from the top] view y 0.13, off the centre
    private static final int PRESS_COLUMN = 240; // view x 0.27, over the sphere
    private static final int LAST_COLUMN = 300; // view x 0.67, past the edge
    private static final int DRAG_STRIDE = 2; // [pixels] a move
    private static final long DRAG_PAUSE = 20; // [ms] between moves
    private static final long HOVER_PAUSE = 300; // [ms] hovering before the press
    private static final double RADIUS = 0.5; // [view units] the sphere's
    private static final double SHIFT = 0.5; // positions are x and y shifted by this
    private static final double PRINTED = 1e-6; // positions are printed with six decimals
    private static final int FEWEST_POSITIONS = 10;

    /** The view point under the centre of a pixel of the window. */
    private static double viewX(int column) {
        return (column - MARGIN + 0.5) * 2 / SIDE - 1;
    }

    private static double viewY(int row) {
        return 1 - (row + 0.5) * 2 / SIDE;
    }

    @Test
    void pressOverTheSphereTouchesFollowsThePointerAndLeavesPastTheEdge() throws Exception {
        List<Report> reports;
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_STYLUS", "pointer"))) {
            host.tell("start", Integer.toString(WIDTH), Integer.toString(HEIGHT));
            host.awaitLine("started\ttrue"::equals, "start's outcome");
            host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            String window = Xdotool.run("search", "--sync", "--name", Xdotool.WINDOW_NAME).trim();

            Xdotool.moveTo(window, PRESS_COLUMN, ROW);
            Thread.sleep(HOVER_PAUSE);
            assertTrue(host.reports().stream().noneMatch(r -> r.command.equals("touch")),
                    "a touch while hovering" + host.transcript());
            Xdotool.run("mousedown", "1");
            host.awaitReport(r -> r.is("touch", "yes"), "touch");
            for (int column = PRESS_COLUMN + DRAG_STRIDE; column <= LAST_COLUMN;
                    column += DRAG_STRIDE) {
                Xdotool.moveTo(window, column, ROW);
                Thread.sleep(DRAG_PAUSE);
            }
            Xdotool.run("mouseup", "1");
            host.awaitReport(r -> r.is("touch", "no"), "untouch");
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
            reports = host.reports();
        }

        List<double[]> positions = positionsBetweenTouchAndUntouch(reports);
        String seen = "positions" + describe(positions);
        assertTrue(positions.size() >= FEWEST_POSITIONS, seen);
        double y = viewY(ROW) + SHIFT;
        double pressX = viewX(PRESS_COLUMN) + SHIFT;
        double edgeX = Math.sqrt(RADIUS * RADIUS - viewY(ROW) * viewY(ROW)) + SHIFT;
        assertEquals(pressX, positions.get(0)[0], PRINTED, "the first, where pressed: " + seen);
        double last = pressX;
        for (double[] p : positions) {
            assertEquals(y, p[1], PRINTED, "the pointer's row: " + seen);
            assertTrue(p[0] >= last - PRINTED, "rightwards with the pointer: " + seen);
            assertTrue(p[0] <= viewX(LAST_COLUMN) + SHIFT + PRINTED,
                    "never ahead of the pointer: " + seen);
            last = p[0];
        }
        assertTrue(last > edgeX - 2 * DRAG_STRIDE * 2.0 / SIDE, "up to the edge: " + seen);
    }

    /** The positions from the first touch to the following untouch; nothing else there. */
    private static List<double[]> positionsBetweenTouchAndUntouch(List<Report> reports) {
        List<double[]> positions = new ArrayList<>();
        boolean touching = false;
        for (Report report : reports) {
            if (report.is("touch", "yes")) {
                touching = true;
            } else if (report.is("touch", "no")) {
                assertTrue(touching, "untouch before touch: " + reports);
                return positions;
            } else if (touching) {
                assertEquals("position", report.command, "between touch and untouch: " + reports);
                String[] values = report.args.split(" ");
                positions.add(new double[] {Double.parseDouble(values[0]),
                        Double.parseDouble(values[1])});
            }
        }
        fail("no touch followed by an untouch: " + reports);
        return positions;
    }

    private static String describe(List<double[]> positions) {
        StringBuilder text = new StringBuilder();
        for (double[] p : positions) {
            text.append(String.format(Locale.ROOT, " (%f %f)", p[0], p[1]));
        }
        return text.toString();
    }
}
