package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.net.InetAddress;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.TestSettings;
import palpix.hosttest.XWindow;
import palpix.hosttest.Xdotool;

/**
 * The haptic window under a real, non-compositing window manager (openbox, from
 * scripts/with-display --wm): the picture and the felt shape follow the window as the manager
 * maximises and resizes it; a window the manager minimises, or marks hidden or iconic while it
 * stays mapped, rests; a window covered by another keeps the session going; and the window says
 * whose it is.
 */
@Timeout(value = 300, unit = TimeUnit.SECONDS)
class WindowManagerTest {
    private static final int WIDTH = 500; // [pixels] asked for; not square
    private static final int HEIGHT = 400;
    private static final int SCREEN_WIDTH = 1024; // scripts/with-display's screen
    private static final int SCREEN_HEIGHT = 768;
    private static final double SPHERE_COVERAGE = Math.PI / 16;
    private static final double SQUARE_COVERAGE = 0.25;
    private static final double COVERAGE_TOLERANCE = 0.01;
    private static final long LOOK = 1500; // [ms] how long a state is looked at
    /** Frames a resting window may still draw in LOOK: the one under way as it was set aside. */
    private static final int MOST_RESTING_FRAMES = 2;
    /** Frames that show the window drawn on in LOOK; far below any frame rate here. */
    private static final int FEWEST_DRAWN_FRAMES = 20;

    /** A layout the window manager gives the window, and how to know it has. */
    private static final class Layout {
        final String what;
        final Action action;
        final Predicate<XWindow.Geometry> reached;

        Layout(String what, Action action, Predicate<XWindow.Geometry> reached) {
            this.what = what;
            this.action = action;
            this.reached = reached;
        }
    }

    private interface Action {
        void on(XWindow window) throws Exception;
    }

    private static final Layout[] LAYOUTS = {
        new Layout("as opened", w -> {}, g -> g.width == WIDTH && g.height == HEIGHT),
        new Layout("maximised", XWindow::maximise,
                g -> g.width == SCREEN_WIDTH && g.height > SCREEN_HEIGHT * 9 / 10),
        new Layout("wide", w -> w.resize(800, 300), g -> g.width == 800 && g.height == 300),
        new Layout("tall", w -> w.resize(300, 650), g -> g.width == 300 && g.height == 650),
    };

    @Test
    void thePictureAndTheFeltShapeFollowTheWindow() throws Exception {
        Path scratch = Files.createDirectories(TestSettings.workDir().resolve("wm-layouts"));
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_STYLUS", "pointer"))) {
            XWindow window = start(host);
            for (Layout layout : LAYOUTS) {
                layout.action.on(window);
                XWindow.Geometry at = window.awaitGeometry(layout.reached, layout.what);
                Screenshot shot = DrawnShape.awaitSphere(window, scratch, layout.what);
                DrawnShape drawn = DrawnShape.in(shot);
                String where = layout.what + " at " + at + ": " + drawn;

                int centreColumn = (int) drawn.centreX;
                int centreRow = (int) drawn.centreY;
                double[] centre = PointerProbe.pressAt(host, window, centreColumn, centreRow);
                assertArrayEquals(PointerProbe.expectedAt(centreColumn, centreRow, at.width,
                        at.height), centre, PointerProbe.PRINTED, "felt where drawn: " + where);
                double pixel = 2.0 / drawn.viewSide(); // [view units]
                assertArrayEquals(new double[] {0.5, 0.5}, centre, pixel,
                        "the drawn centre is the shape's: " + where);

                // Half way to the rim, up and to the right.
                int column = (int) (drawn.centreX + drawn.radius() / 2);
                int row = (int) (drawn.centreY - drawn.radius() / 2);
                double[] off = PointerProbe.pressAt(host, window, column, row);
                assertArrayEquals(PointerProbe.expectedAt(column, row, at.width, at.height), off,
                        PointerProbe.PRINTED, "felt where drawn: " + where);
                assertArrayEquals(new double[] {0.75, 0.75}, off, 2 * pixel,
                        "half way to the rim: " + where);
            }
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
        }
    }

    /** A way the window is set aside while the session runs, and the way back. */
    private static final class SetAside {
        final String what;
        final boolean staysMapped;
        final Action away;
        final Action back;

        SetAside(String what, boolean staysMapped, Action away, Action back) {
            this.what = what;
            this.staysMapped = staysMapped;
            this.away = away;
            this.back = back;
        }
    }

    // As a compositing manager leaves a minimised window: mapped, only marked.
    private static final SetAside[] SET_ASIDE = {
        new SetAside("minimised by the window manager", false, XWindow::minimise,
                XWindow::activate),
        new SetAside("marked hidden, still mapped", true,
                w -> XWindow.run("xprop", "-id", w.id, "-f", "_NET_WM_STATE", "32a", "-set",
                        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"),
                w -> XWindow.run("xprop", "-id", w.id, "-remove", "_NET_WM_STATE")),
        new SetAside("marked iconic, still mapped", true,
                w -> XWindow.run("xprop", "-id", w.id, "-f", "WM_STATE", "32c", "-set",
                        "WM_STATE", "3,0"),
                w -> XWindow.run("xprop", "-id", w.id, "-f", "WM_STATE", "32c", "-set",
                        "WM_STATE", "1,0")),
    };

    @Test
    void aWindowSetAsideRestsAndKeepsItsCommandForTheNextFrame() throws Exception {
        Path journal = TestSettings.workDir().resolve("wm-set-aside.journal");
        try (ChildProcess host =
                        ChildProcess.hostShell(Map.of("PALPIX_SIM_TRACE", journal.toString()))) {
            XWindow window = start(host);
            int id = 0;
            for (SetAside way : SET_ASIDE) {
                int shown = SurfaceJournal.awaitFrames(journal, FEWEST_DRAWN_FRAMES);
                assertTrue(shown >= FEWEST_DRAWN_FRAMES, way.what + ": shown, " + shown);
                way.away.on(window);
                XWindow.Geometry at = window.awaitGeometry(
                        g -> g.viewable == way.staysMapped, way.what + "'s map state");
                int frames = SurfaceJournal.framesIn(journal, LOOK);
                assertTrue(frames <= MOST_RESTING_FRAMES,
                        way.what + ": " + frames + " frames in " + LOOK + " ms at " + at);

                // The second send waits until the first is taken, which needs a frame drawn.
                String first = Integer.toString(++id);
                String second = Integer.toString(++id);
                host.tell("send", "change", "square", first);
                host.tell("send", "change", "circle", second);
                host.awaitLine(("sent\t" + first)::equals, way.what + ": the first send");
                Thread.sleep(LOOK);
                assertFalse(host.stdout().contains("sent\t" + second),
                        way.what + ": a command was taken" + host.transcript());
                way.back.on(window);
                host.awaitLine(("sent\t" + second)::equals, way.what + ": the second send");
            }
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
        }
    }

    @Test
    void aCoveredWindowKeepsDrawingFeelingAndTakingCommands() throws Exception {
        Path scratch = Files.createDirectories(TestSettings.workDir().resolve("wm-covered"));
        Path journal = TestSettings.workDir().resolve("wm-covered.journal");
        // The whole view captured: its coverage tells the shape, whole.
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_CAPTURE", "viewport",
                "PALPIX_SIM_TRACE", journal.toString()))) {
            XWindow window = start(host);
            XWindow.Geometry haptic = window.geometry();
            try (ChildProcess cover = ChildProcess.run(List.of("xlogo", "-geometry",
                    SCREEN_WIDTH + "x" + SCREEN_HEIGHT + "+0+0"), Map.of())) {
                XWindow.awaitNamed("xlogo")
                        .awaitGeometry(g -> g.viewable && g.width == SCREEN_WIDTH, "the cover");
                Screenshot.Window hapticOnScreen = Screenshot.of(window, scratch).window;
                Screenshot screen = Screenshot.awaitScreen(scratch, s -> !s.shows(hapticOnScreen,
                        DrawnShape.AMBER), "the haptic window covered");
                assertFalse(screen.shows(hapticOnScreen, DrawnShape.AMBER));

                int seen = host.reports().size();
                int drawn = SurfaceJournal.awaitFrames(journal, FEWEST_DRAWN_FRAMES);
                assertTrue(drawn >= FEWEST_DRAWN_FRAMES, "covered: " + drawn + " frames");
                // The built-in stroke touches the shape every 4 s, and moves on it meanwhile.
                host.awaitReportAfter(seen, r -> r.is("touch", "yes"), "a touch while covered");
                host.awaitReportAfter(seen, r -> r.command.equals("position"),
                        "a position while covered");
                host.tell("send", "change", "square", "1");
                host.tell("send", "change", "circle", "2");
                host.tell("send", "change", "square", "3");
                host.awaitLine("sent\t3"::equals, "the sends while covered");
                Thread.sleep(LOOK);
                List<Double> felt = SurfaceJournal.coverages(journal);
                assertEquals(SQUARE_COVERAGE, felt.get(felt.size() - 1), COVERAGE_TOLERANCE,
                        "covered, the square is felt whole: " + haptic);
            }
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
        }
        for (double coverage : SurfaceJournal.coverages(journal)) {
            assertTrue(Math.abs(coverage - SPHERE_COVERAGE) < COVERAGE_TOLERANCE
                    || Math.abs(coverage - SQUARE_COVERAGE) < COVERAGE_TOLERANCE,
                    "every surface whole, covered or not: " + coverage);
        }
    }

    @Test
    void theWindowSaysWhoseItIs() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            XWindow window = start(host);
            assertEquals("WM_CLASS(STRING) = \"palpix\", \"Palpix\"", window.property("WM_CLASS"));
            assertEquals("_NET_WM_PID(CARDINAL) = " + host.pid(), window.property("_NET_WM_PID"));
            assertEquals("WM_CLIENT_MACHINE(STRING) = \""
                            + InetAddress.getLocalHost().getHostName() + "\"",
                    window.property("WM_CLIENT_MACHINE"));
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
        }
    }

    /** Starts the host's session; its window, found by the host's process id. */
    private static XWindow start(ChildProcess host) throws Exception {
        host.tell("start", Integer.toString(WIDTH), Integer.toString(HEIGHT));
        host.awaitLine("started\ttrue"::equals, "start's outcome");
        host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
        return XWindow.awaitOwnedBy(host.pid(), Xdotool.WINDOW_NAME);
    }
}
