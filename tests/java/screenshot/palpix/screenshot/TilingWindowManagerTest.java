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
 * window's class. A window the manager puts out of sight (the scratchpad, another workspace:
 * WM_STATE Withdrawn, its frame unmapped) rests, and draws again when it is shown.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class TilingWindowManagerTest {
    private static final int WIDTH = 500; // [pixels] asked for
    private static final int HEIGHT = 400;
    private static final double SPHERE_COVERAGE = Math.PI / 16;
    private static final double COVERAGE_TOLERANCE = 0.01;
    private static final long LOOK = 1500; // [ms] how long a state is looked at
    /** Frames a resting window may still draw in LOOK: the one under way as it was set aside. */
    private static final int MOST_RESTING_FRAMES = 2;
    /** Frames that show the window drawn on in LOOK; far below any frame rate here. */
    private static final int FEWEST_DRAWN_FRAMES = 20;

    /** A way i3 puts the window out of sight, and the way back. */
    private static final class OutOfSight {
        final String what;
        final String away;
        final String back;

        OutOfSight(String what, String away, String back) {
            this.what = what;
            this.away = away;
            this.back = back;
        }
    }

    private static final OutOfSight[] OUT_OF_SIGHT = {
        new OutOfSight("in the scratchpad", "move scratchpad", "scratchpad show"),
        new OutOfSight("moved to another workspace", "move container to workspace 2",
                "workspace 2"),
        new OutOfSight("left behind on another workspace", "workspace 3", "workspace 2"),
    };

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

    @Test
    void aWindowOutOfSightRestsAndDrawsAgainWhenShown() throws Exception {
        assertEquals("i3", XWindow.windowManager(), "run under scripts/with-display --wm i3");
        Path journal = TestSettings.workDir().resolve("tiling-out-of-sight.journal");
        try (ChildProcess host =
                        ChildProcess.hostShell(Map.of("PALPIX_SIM_TRACE", journal.toString()))) {
            host.tell("start", Integer.toString(WIDTH), Integer.toString(HEIGHT));
            host.awaitLine("started\ttrue"::equals, "start's outcome");
            host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            XWindow window = XWindow.awaitOwnedBy(host.pid(), Xdotool.WINDOW_NAME);
            for (OutOfSight way : OUT_OF_SIGHT) {
                int shown = SurfaceJournal.awaitFrames(journal, FEWEST_DRAWN_FRAMES);
                assertTrue(shown >= FEWEST_DRAWN_FRAMES, way.what + ": before, " + shown
                        + " frames in " + SurfaceJournal.DRAW_DEADLINE + " ms");
                i3(window, way.away);
                window.awaitGeometry(g -> !g.viewable, way.what + ": out of sight");
                int resting = SurfaceJournal.framesIn(journal, LOOK);
                System.out.println(way.what + ": " + resting + " frames in " + LOOK
                        + " ms, shown " + shown + "; "
                        + window.property("WM_STATE").replaceAll("\\s+", " "));
                assertTrue(resting <= MOST_RESTING_FRAMES, way.what + ": " + resting
                        + " frames in " + LOOK + " ms");
                i3(window, way.back);
                window.awaitGeometry(g -> g.viewable, way.what + ": shown again");
                int again = SurfaceJournal.awaitFrames(journal, FEWEST_DRAWN_FRAMES);
                assertTrue(again >= FEWEST_DRAWN_FRAMES, way.what + ": shown again, " + again
                        + " frames in " + SurfaceJournal.DRAW_DEADLINE + " ms");
            }
            host.tell("close");
            host.awaitLine("closed"::equals, "the close");
            host.endInput();
            host.assertEndedWith(0);
        }
    }

    /** An i3 command for the window (a "[id=...]" criterion first) or the desktop. */
    private static void i3(XWindow window, String command) throws Exception {
        String target = command.startsWith("workspace") ? "" : "[id=" + window.id + "] ";
        XWindow.run("i3-msg", target + command);
    }
}
