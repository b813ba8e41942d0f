package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.TestSettings;
import palpix.hosttest.XWindow;
import palpix.hosttest.Xdotool;

/**
 * Under the tiling i3 (scripts/with-display --wm i3) the window gets the size the manager gives
 * it before its first frame, not the size asked for. Every frame from the first on draws the
 * sphere round and centred in that size, and it is felt where it is drawn; the manager knows the
 * window's class.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class TilingWindowManagerTest {
    private static final int WIDTH = 500; // [pixels] asked for
    private static final int HEIGHT = 400;
    private static final double SPHERE_COVERAGE = Math.PI / 16;
    private static final double COVERAGE_TOLERANCE = 0.01;

    @Test
    void fromTheFirstFrameTheSphereFitsTheSizeTheManagerGave() throws Exception {
        assertEquals("i3", XWindow.windowManager(), "run under scripts/with-display --wm i3");
        Path scratch = Files.createDirectories(TestSettings.workDir().resolve("tiling"));
        Path journal = TestSettings.workDir().resolve("tiling.journal");
        // The whole view captured: its coverage tells the shape, whole.
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_STYLUS", "pointer",
                "PALPIX_SIM_CAPTURE", "viewport", "PALPIX_SIM_TRACE", journal.toString()))) {
            host.tell("start", Integer.toString(WIDTH), Integer.toString(HEIGHT));
            host.awaitLine("started\ttrue"::equals, "start's outcome");
            host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            XWindow window = XWindow.awaitOwnedBy(host.pid(), Xdotool.WINDOW_NAME);
            XWindow.Geometry tiled = window.geometry();
            assertFalse(tiled.width == WIDTH && tiled.height == HEIGHT,
                    "the manager gave the window a size of its own: " + tiled);

            Screenshot shot = DrawnShape.awaitSphere(window, scratch, "tiled at " + tiled);
            DrawnShape drawn = DrawnShape.in(shot);
            int column = (int) drawn.centreX;
            int row = (int) drawn.centreY;
            double[] centre = PointerProbe.pressAt(host, window, column, row);
            assertArrayEquals(PointerProbe.expectedAt(column, row, tiled.width, tiled.height),
                    centre, PointerProbe.PRINTED, "felt where drawn: " + drawn);
            assertArrayEquals(new double[] {0.5, 0.5}, centre, 2.0 / drawn.viewSide(),
                    "the drawn centre is the shape's: " + drawn);

            String tree = XWindow.run("i3-msg", "-t", "get_tree");
            assertTrue(tree.contains("\"class\":\"Palpix\",\"instance\":\"palpix\""),
                    "the manager's own record of the window: " + tree);
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
        }
        List<Double> felt = SurfaceJournal.coverages(journal);
        assertFalse(felt.isEmpty(), "no surface");
        for (int frame = 0; frame < felt.size(); frame++) {
            assertEquals(SPHERE_COVERAGE, felt.get(frame), COVERAGE_TOLERANCE,
                    "the surface of frame " + (frame + 1) + " is the whole sphere");
        }
    }
}
