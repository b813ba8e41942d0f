package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.awt.Point;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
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
 * The demo's one window on a desktop (an X server with a real window manager), as a user works
 * it: xdotool clicks its buttons, the journal shows what the device was given, pixels show the
 * panel's lamp and trace and the whole sphere in the panel's workspace, wherever the user moved
 * the panel, and the window manager closes the panel; and the console demo, whose haptic window
 * the window manager closes.
 *
 * <p>The stylus presses again and again at a corner of the square, which lies outside the
 * sphere: nothing is touched until the square is chosen, and then most of the time.
 */
@Timeout(value = 180, unit = TimeUnit.SECONDS)
class DemoPanelTest {
    private static final String PANEL = "palpix demo";
    private static final String PANEL_OPEN = "palpix-demo: control panel open";
    private static final String CLOSED = "palpix-demo: session ended: closed";
    private static final String STARTED_AGAIN = "palpix-demo: started again";
    private static final String ENDED = "palpix-demo: ended";
    private static final int AMBER = 0xffc800;
    // The panel's colours (palpix.demo.TouchIndicator and TraceView).
    private static final int LAMP_LIT = 0x2ecc40;
    private static final int LAMP_UNLIT = 0x9e9e9e;
    private static final int TRACE = 0x1e64d2;
    private static final int SQUARE_ID = 1;
    private static final double SQUARE_COVERAGE = 0.25; // of the window
    private static final double SPHERE_COVERAGE = Math.PI / 16; // of the window
    private static final double COVERAGE_TOLERANCE = 0.01;
    // Where the buttons are: the shape buttons share the top row, Close fills the bottom.
    private static final int BUTTON_ROW = 18; // [pixels] from the panel's top or bottom edge
    /** Where the panel is dragged between sessions: off its first place, the screen's centre. */
    private static final Point MIDDLE = new Point(250, 160);
    private static final int MOVE_TOLERANCE = 40; // [pixels] the manager's decorations
    private static final long DEADLINE = 60; // [s] a hang guard
    private static final long RETRY_PAUSE = 100; // [ms]

    @Test
    void panelDrivesTheWorkspaceAndItsSessions() throws Exception {
        Path scratch = Files.createDirectories(TestSettings.workDir().resolve("demo-panel"));
        Path journal = scratch.resolve("journal.txt");
        Files.deleteIfExists(journal);
        Map<String, String> environment = Map.of(
                "PALPIX_JAVA", TestSettings.javaExecutable(),
                "PALPIX_SIM_CLOCK", "frame:5",
                "PALPIX_SIM_CAPTURE", "viewport", // the whole view's coverage tells the shape
                "PALPIX_SIM_PATH", writePresses(scratch).toString(),
                "PALPIX_SIM_TRACE", journal.toString());
        try (ChildProcess demo = ChildProcess.run(
                List.of(TestSettings.demoLauncher().toString(), "--check-jni"), environment)) {
            demo.awaitLine(PANEL_OPEN::equals, "\"" + PANEL_OPEN + "\"");
            Screenshot panel = assertWorkspaceInPanel(scratch, "first");
            assertEquals(0.0, panel.fractionOf(LAMP_LIT), "nothing touched on the sphere");

            click(panel.window, panel.window.width * 3 / 4, BUTTON_ROW);
            demo.awaitLine(("palpix-demo: sent change square " + SQUARE_ID)::equals,
                    "the square's command");
            awaitJournal(journal, DemoPanelTest::isSquareSurface, "the square specified");
            Screenshot touched = Screenshot.await(PANEL, scratch,
                    shot -> shot.fractionOf(LAMP_LIT) > 0, "the lit lamp");
            Screenshot.await(PANEL, scratch, shot -> shot.fractionOf(TRACE) > 0, "the trace");
            assertTrue(touched.fractionOf(LAMP_UNLIT) == 0, "the lamp lit, not beside one unlit");
            awaitJournal(journal, line -> line.startsWith("event HL_EVENT_TOUCH "), "a touch");

            // Close: the window goes, the panel stays and offers Start again in Close's place.
            click(panel.window, panel.window.width / 2, panel.window.height - BUTTON_ROW);
            demo.awaitLine(CLOSED::equals, "\"" + CLOSED + "\"");
            awaitNoHapticWindow(scratch);
            // The user drags the panel to the middle: the next session is drawn where it is.
            XWindow.run("wmctrl", "-r", PANEL, "-e", "0," + MIDDLE.x + "," + MIDDLE.y + ",-1,-1");
            Screenshot moved = Screenshot.await(PANEL, scratch,
                    shot -> Math.abs(shot.window.left - MIDDLE.x) < MOVE_TOLERANCE
                            && Math.abs(shot.window.top - MIDDLE.y) < MOVE_TOLERANCE,
                    "the panel moved to the middle");
            click(moved.window, moved.window.width / 2, moved.window.height - BUTTON_ROW);
            demo.awaitLine(STARTED_AGAIN::equals, "\"" + STARTED_AGAIN + "\"");
            assertWorkspaceInPanel(scratch, "second");

            // The window manager's close of the panel ends the demo: status 0, hooks run.
            XWindow.run("wmctrl", "-c", PANEL);
            demo.assertEndedWith(0);
            assertTrue(demo.stdout().contains(ENDED), demo.transcript());
        }
    }

    /** The console demo ends on its own when the window manager closes its haptic window. */
    @Test
    void consoleDemoEndsWithItsWindow() throws Exception {
        try (ChildProcess demo = ChildProcess.run(List.of(TestSettings.demoLauncher().toString(),
                "--check-jni", "--console", "600"),
                Map.of("PALPIX_JAVA", TestSettings.javaExecutable()))) {
            demo.awaitLine(line -> line.startsWith("report window.display "), "the first frame");
            // By the JVM's pid: an earlier test's demo may still be going away.
            XWindow window = XWindow.awaitOwnedBy(javaOf(demo), Xdotool.WINDOW_NAME);
            XWindow.run("wmctrl", "-i", "-c", window.id);
            demo.awaitLine("report stop window-closed 0"::equals, "the window's stop");
            demo.assertEndedWith(0);
            List<String> out = demo.stdout();
            assertEquals(ENDED, out.get(out.size() - 1), demo.transcript());
        }
    }

    /**
     * The session's sphere in the panel's workspace, a child of the panel's window wherever that
     * is: every amber pixel of the sphere shows on the screen, and the panel's lamp beside it.
     * Returns the panel's picture.
     */
    private static Screenshot assertWorkspaceInPanel(Path scratch, String session)
            throws Exception {
        Screenshot haptic = Screenshot.await(Xdotool.WINDOW_NAME, scratch,
                shot -> shot.at(0, 0) == AMBER, "the amber sphere");
        Screenshot panel = Screenshot.await(PANEL, scratch,
                shot -> shot.fractionOf(LAMP_UNLIT) > 0, "the unlit lamp");
        Screenshot screen = Screenshot.screen(scratch);
        Files.copy(scratch.resolve("window.png"), scratch.resolve(session + "-screen.png"),
                StandardCopyOption.REPLACE_EXISTING); // for a look after a run
        String where = session + " session: haptic window " + haptic.window + ", panel "
                + panel.window;
        double shown = (double) screen.count(haptic.window, AMBER)
                / ((long) haptic.window.width * haptic.window.height);
        assertEquals(SPHERE_COVERAGE, shown, COVERAGE_TOLERANCE,
                "the sphere's share of the haptic window on the screen; " + where);
        assertTrue(inside(haptic.window, panel.window), "the workspace in the panel; " + where);
        String clients = XWindow.run("xprop", "-root", "_NET_CLIENT_LIST");
        assertFalse(clients.contains(haptic.window.id + ",") || clients.endsWith(haptic.window.id),
                "the workspace a window of the desktop's own; " + where + ": " + clients);
        assertTrue(screen.shows(panel.window, LAMP_UNLIT), "the panel on the screen; " + where);
        return panel;
    }

    private static boolean inside(Screenshot.Window inner, Screenshot.Window outer) {
        return inner.left >= outer.left && inner.top >= outer.top
                && inner.left + inner.width <= outer.left + outer.width
                && inner.top + inner.height <= outer.top + outer.height;
    }

    /** The JVM that the demo's launcher runs. */
    private static long javaOf(ChildProcess launcher) {
        return ProcessHandle.of(launcher.pid()).orElseThrow().descendants()
                .filter(child -> child.info().command().orElse("").endsWith("/java"))
                .findFirst().orElseThrow().pid();
    }

    private static void awaitNoHapticWindow(Path scratch) throws Exception {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(DEADLINE);
        while (Screenshot.findWindow(Xdotool.WINDOW_NAME, scratch) != null) {
            if (System.nanoTime() > deadline) fail("the haptic window stayed after Close");
            Thread.sleep(RETRY_PAUSE);
        }
    }

    /** A stylus path: lifts over the corner at (0.4, 0.4), presses and slides to (0.45, 0.45). */
    private static Path writePresses(Path scratch) throws IOException {
        final int presses = 2000; // more than a run lasts
        final int period = 440; // [ms]
        List<String> lines = new ArrayList<>(List.of("# T X Y Z", "0 0.4 0.4 0.2"));
        for (int press = 0; press < presses; press++) {
            int start = 20 + press * period; // [ms]
            lines.add(start + " 0.4 0.4 0.2");
            lines.add(start + 10 + " 0.4 0.4 -0.2");
            lines.add(start + 410 + " 0.45 0.45 -0.2");
            lines.add(start + 420 + " 0.45 0.45 0.2");
            lines.add(start + period + " 0.4 0.4 0.2");
        }
        return Files.write(scratch.resolve("presses.txt"), lines);
    }

    private static boolean isSquareSurface(String line) {
        String[] fields = line.split(" ");
        return fields.length == 9 && fields[0].equals("surface")
                && Math.abs(Double.parseDouble(fields[2]) - SQUARE_COVERAGE) < COVERAGE_TOLERANCE;
    }

    /** Clicks at a point of the window. */
    private static void click(Screenshot.Window window, int x, int y) throws Exception {
        Xdotool.moveTo(window.id, x, y);
        Xdotool.run("mousedown", "1");
        Xdotool.run("mouseup", "1");
    }

    private static void awaitJournal(Path journal, Predicate<String> wanted, String what)
            throws Exception {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(DEADLINE);
        do {
            if (Files.exists(journal) && Files.readAllLines(journal).stream().anyMatch(wanted)) {
                return;
            }
            Thread.sleep(RETRY_PAUSE);
        } while (System.nanoTime() < deadline);
        fail("the journal never showed " + what);
    }
}
