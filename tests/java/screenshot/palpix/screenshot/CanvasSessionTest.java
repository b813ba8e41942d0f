package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.CanvasHost;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;
import palpix.hosttest.XWindow;
import palpix.hosttest.Xdotool;

/**
 * The workspace inside a Swing application's own window: a JFrame whose canvas holds the
 * session (palpix.hosttest.CanvasHost, a child JVM), on a bare X server and under a window
 * manager. The sphere is drawn round and centred in the canvas's rectangle on the screen and
 * nowhere else, at every size the canvas is given; it is felt where it is drawn, with the real
 * pointer; the session's window is no top-level window of the desktop; the frame keeps its keys
 * and its other components their clicks; a hidden canvas rests; and the canvas's going ends the
 * session as a window's close, with no X error, whenever it comes.
 */
@Timeout(value = 300, unit = TimeUnit.SECONDS)
class CanvasSessionTest {
    private static final Pattern PARENT = Pattern.compile("Parent window id: (0x[0-9a-fA-F]+)");
    private static final long LOOK = 1500; // [ms] how long a state is looked at
    /** Frames a resting session may still draw in LOOK: the one under way as it was hidden. */
    private static final int MOST_RESTING_FRAMES = 2;
    /** Frames that show the session drawn on in LOOK; far below any frame rate here. */
    private static final int FEWEST_DRAWN_FRAMES = 20;
    private static final int DRAG = 30; // [pixels] rightwards from the centre
    private static final long HOVER_PAUSE = 300; // [ms] the stylus comes under the pointer
    private static final int DRAG_STRIDE = 2; // [pixels] a move
    private static final long DRAG_PAUSE = 20; // [ms] between moves
    private static final int BUTTON_BELOW = 10; // [pixels] the button's row under the canvas
    private static final String TYPED = "abc";
    private static final int END_CYCLES = 6; // per way of ending, in one JVM
    private static final long MOST_END_DELAY = 200; // [ms] after the first frame
    private static final long SEED = 25;

    /** The sizes the canvas is given in turn [pixels]: wide, larger, tall. */
    private static final int[][] SIZES = {{300, 200}, {520, 330}, {240, 420}};

    @Test
    void theSphereIsDrawnAndFeltInTheCanvasAtEachSize() throws Exception {
        Path scratch = scratch("canvas-sizes");
        try (ChildProcess host = canvasHost(Map.of("PALPIX_SIM_STYLUS", "pointer"))) {
            XWindow gl = openAndStart(host, SIZES[0]);
            for (int[] size : SIZES) {
                String what = size[0] + " x " + size[1] + " canvas";
                if (size != SIZES[0]) tellSize(host, "resize", size);
                XWindow canvas = parentOf(gl);
                XWindow.Geometry place = canvas.awaitGeometry(
                        g -> g.width == size[0] && g.height == size[1], what);
                gl.awaitGeometry(g -> g.viewable && g.left == place.left && g.top == place.top
                        && g.width == place.width && g.height == place.height,
                        what + ": the workspace filling it");
                DrawnShape.awaitSphere(gl, scratch, what);
                assertAmberOnlyIn(place, Screenshot.screen(scratch), what);
                int column = size[0] / 2;
                int row = size[1] / 2;
                assertArrayEquals(PointerProbe.expectedAt(column, row, size[0], size[1]),
                        PointerProbe.pressAt(host, gl, column, row), PointerProbe.PRINTED,
                        what + ": the press at the drawn centre" + host.transcript());
            }
            assertDragFollowed(host, gl, SIZES[SIZES.length - 1]);
            assertNoTopLevel(gl);
            endByDispose(host);
        }
    }

    @Test
    void theFrameKeepsItsKeysAndItsComponentsTheirClicks() throws Exception {
        try (ChildProcess host = canvasHost(Map.of())) {
            XWindow gl = openAndStart(host, SIZES[0]);
            XWindow canvas = parentOf(gl);
            XWindow.Geometry place = canvas.geometry();
            // Where the button is when the pointer moves: the manager may move the frame.
            Xdotool.moveTo(canvas.id, place.width / 2, place.height + BUTTON_BELOW);
            Xdotool.run("click", "1");
            host.awaitLine("button\tpressed"::equals, "the button's press");

            host.tell("focus");
            host.awaitLine("focus\tfield"::equals, "the field's focus");
            Xdotool.moveTo(gl.id, place.width / 2, place.height / 2); // over the workspace
            Xdotool.run("type", "--delay", "50", TYPED);
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
            String typed;
            do {
                typed = answer(host, "text");
            } while (!typed.equals("text\t" + TYPED) && System.nanoTime() < deadline && pause());
            assertEquals("text\t" + TYPED, typed,
                    "the keys typed over the workspace reach the focused field" + host.transcript());
            endByDispose(host);
        }
    }

    @Test
    void aHiddenCanvasRestsAndAMinimisedFrameToo() throws Exception {
        Path journal = scratch("canvas-rest").resolve("journal.txt");
        Files.deleteIfExists(journal);
        try (ChildProcess host = canvasHost(Map.of("PALPIX_SIM_TRACE", journal.toString()))) {
            XWindow gl = openAndStart(host, SIZES[0]);
            assertDrawing(journal, "shown");
            host.tell("hide");
            host.awaitLine("canvas\thidden"::equals, "the hide");
            gl.awaitGeometry(g -> !g.viewable, "not viewable with its canvas hidden");
            assertResting(journal, "the canvas hidden");
            host.tell("show");
            gl.awaitGeometry(g -> g.viewable, "viewable with its canvas shown");
            assertDrawing(journal, "the canvas shown again");
            if (XWindow.windowManager() != null) {
                XWindow frame = XWindow.awaitOwnedBy(host.pid(), "canvas host");
                frame.minimise();
                gl.awaitGeometry(g -> !g.viewable, "not viewable with its frame minimised");
                assertResting(journal, "the frame minimised");
                frame.activate();
                gl.awaitGeometry(g -> g.viewable, "viewable with its frame shown again");
                assertDrawing(journal, "the frame shown again");
            }
            endByDispose(host);
        }
    }

    /**
     * The canvas taken out of its frame, or the frame disposed, at a random moment of the first
     * frames: the session ends as a window's close each time, and the X server's destroy of
     * the session's window under a frame never shows as an X error.
     */
    @Test
    void theCanvasGoingEndsTheSessionWheneverItComes() throws Exception {
        Random random = new Random(SEED);
        try (ChildProcess host = canvasHost(Map.of())) {
            int stops = 0;
            for (String end : List.of("remove", "dispose")) {
                for (int cycle = 0; cycle < END_CYCLES; cycle++) {
                    String what = end + ", cycle " + cycle;
                    int seen = host.reports().size();
                    tellSize(host, "open", SIZES[cycle % SIZES.length]);
                    host.tell("start");
                    host.awaitLine(line -> line.startsWith("started\t"), what + ": started");
                    host.awaitReportAfter(seen, r -> r.command.equals("window.display"),
                            what + ": the first frame");
                    Thread.sleep(random.nextInt((int) MOST_END_DELAY));
                    host.tell(end);
                    host.awaitReportAfter(seen, r -> r.command.equals("stop"), what + ": stop");
                    stops++;
                    assertEquals(stops, stopsHeard(host, "window-closed"),
                            what + ": stops" + host.transcript());
                    if (end.equals("remove")) host.tell("dispose");
                }
            }
            host.endInput();
            host.assertEndedWith(0);
            assertNoWindowSystemFailure(host);
        }
    }

    @Test
    void aCanvasInNoWindowIsRefused() throws Exception {
        try (ChildProcess host = canvasHost(Map.of())) {
            host.tell("startUnshown");
            String refusal = host.awaitLine(line -> line.startsWith("refused\t"), "the refusal");
            assertEquals("refused\tstartUnshown\tIllegalStateException\tthe canvas is not"
                    + " displayable (it has no native window yet): add it to a window that is"
                    + " shown or packed, then start", refusal);
            host.endInput();
            host.assertEndedWith(0);
            assertFalse(host.stdout().stream().anyMatch(Report::isReport),
                    "no session: " + host.transcript());
        }
    }

    private static ChildProcess canvasHost(Map<String, String> environment) throws IOException {
        return ChildProcess.hostShell(List.of(ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                TestSettings.hostClassPath(), CanvasHost.class.getName()), environment);
    }

    /** A folder of the test's own: the bare server's and each window manager's run at once. */
    private static Path scratch(String name) throws IOException {
        String desktop = XWindow.windowManager() == null ? "bare" : XWindow.windowManager();
        return Files.createDirectories(TestSettings.workDir().resolve(name + "-" + desktop));
    }

    /** Opens the frame with a canvas of that size, starts a session in it; its GL window. */
    private static XWindow openAndStart(ChildProcess host, int[] size) throws Exception {
        tellSize(host, "open", size);
        host.tell("start");
        host.awaitLine("started\ttrue"::equals, "the start in the canvas");
        Report shown = host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
        // The canvas's place on the screen: X Y WIDTH HEIGHT.
        String[] place = shown.args.split(" ");
        assertEquals(4, place.length, "the first frame's place: " + shown.args);
        assertEquals(List.of(Integer.toString(size[0]), Integer.toString(size[1])),
                List.of(place[2], place[3]), "the first frame's size: " + shown.args);
        return XWindow.awaitOwnedBy(host.pid(), Xdotool.WINDOW_NAME);
    }

    private static void tellSize(ChildProcess host, String verb, int[] size) throws Exception {
        answer(host, "canvas", verb, Integer.toString(size[0]), Integer.toString(size[1]));
    }

    /** Tells the host a verb; its answer, the first line after it that starts with the word. */
    private static String answer(ChildProcess host, String word, String... verb)
            throws Exception {
        int seen = host.stdout().size();
        host.tell(verb.length == 0 ? new String[] {word} : verb);
        return host.awaitLine(line -> line.startsWith(word + "\t")
                && host.stdout().lastIndexOf(line) >= seen, String.join(" ", verb) + " " + word);
    }

    private static XWindow parentOf(XWindow window) throws Exception {
        Matcher parent = PARENT.matcher(XWindow.run("xwininfo", "-id", window.id, "-tree"));
        assertTrue(parent.find(), "xwininfo names no parent of " + window.id);
        return XWindow.of(parent.group(1));
    }

    /** Every amber pixel of the screen lies in the canvas, and the sphere's all show there. */
    private static void assertAmberOnlyIn(XWindow.Geometry canvas, Screenshot screen, String what)
            throws Exception {
        Screenshot.Window whole = screen.window;
        long everywhere = screen.count(whole, DrawnShape.AMBER);
        long inside = 0;
        for (int row = canvas.top; row < canvas.top + canvas.height; row++) {
            for (int column = canvas.left; column < canvas.left + canvas.width; column++) {
                if (screen.pixel(column, row) == DrawnShape.AMBER) inside++;
            }
        }
        int side = Math.min(canvas.width, canvas.height);
        double sphere = Math.PI / 16 * side * side;
        assertEquals(everywhere, inside, what + ": amber outside the canvas " + canvas);
        assertEquals(sphere, inside, 0.02 * sphere, what + ": the sphere on the screen");
    }

    /**
     * Pressed at the centre, dragged right: the positions keep the pointer's row and go right
     * with it, never ahead of it, up to where it stopped (the proxy slides after the stylus, so
     * within a stride or two of it).
     */
    private static void assertDragFollowed(ChildProcess host, XWindow gl, int[] size)
            throws Exception {
        int row = size[1] / 2;
        int from = size[0] / 2;
        Xdotool.moveTo(gl.id, from, row);
        Thread.sleep(HOVER_PAUSE);
        int seen = host.reports().size();
        Xdotool.run("mousedown", "1");
        host.awaitReportAfter(seen, r -> r.is("touch", "yes"), "the drag's touch");
        for (int column = from + DRAG_STRIDE; column <= from + DRAG; column += DRAG_STRIDE) {
            Xdotool.moveTo(gl.id, column, row);
            Thread.sleep(DRAG_PAUSE);
        }
        Thread.sleep(HOVER_PAUSE);
        Xdotool.run("mouseup", "1");
        host.awaitReportAfter(seen, r -> r.is("touch", "no"), "the drag's untouch");

        double[] start = PointerProbe.expectedAt(from, row, size[0], size[1]);
        double[] end = PointerProbe.expectedAt(from + DRAG, row, size[0], size[1]);
        double lag = 2.0 * DRAG_STRIDE * 2 / Math.min(size[0], size[1]); // [view units]
        List<Report> reports = host.reports().subList(seen, host.reports().size());
        double last = start[0];
        for (Report report : reports) {
            if (!report.command.equals("position")) continue;
            String[] values = report.args.split(" ");
            double x = Double.parseDouble(values[0]);
            String seenHere = "the drag's position " + report.args + host.transcript();
            assertEquals(start[1], Double.parseDouble(values[1]), PointerProbe.PRINTED, seenHere);
            assertTrue(x >= last - PointerProbe.PRINTED && x <= end[0] + PointerProbe.PRINTED,
                    "rightwards, never ahead of the pointer: " + seenHere);
            last = x;
        }
        assertEquals(end[0], last, lag, "where the drag stopped" + host.transcript());
    }

    /**
     * The session's window is a child of the canvas, taken from the window manager: not among
     * the root's children, not in the manager's client list, and no manager frame around it.
     */
    private static void assertNoTopLevel(XWindow gl) throws Exception {
        long id = Long.decode(gl.id);
        String roots = XWindow.run("xwininfo", "-root", "-children");
        for (String line : roots.split("\n")) {
            String trimmed = line.trim();
            if (trimmed.startsWith("0x")) {
                assertNotEquals(id, Long.decode(trimmed.split(" ")[0]), "a child of the root");
            }
        }
        assertTrue(gl.property("WM_STATE").contains("not found")
                        || !gl.property("WM_STATE").contains("Normal"),
                "managed by the window manager: " + gl.property("WM_STATE"));
        if (XWindow.windowManager() != null) {
            String clients = XWindow.run("xprop", "-root", "_NET_CLIENT_LIST");
            assertFalse(clients.contains(gl.id), "in the manager's clients: " + clients);
        }
        assertTrue(XWindow.run("xwininfo", "-id", gl.id).contains("Override Redirect State: yes"),
                "override-redirect");
    }

    private static void endByDispose(ChildProcess host) throws Exception {
        host.tell("dispose");
        host.awaitReport(r -> r.command.equals("stop"), "the stop");
        assertEquals(1, stopsHeard(host, "window-closed"), "the stop's cause" + host.transcript());
        host.endInput();
        host.assertEndedWith(0);
        assertNoWindowSystemFailure(host);
    }

    private static long stopsHeard(ChildProcess host, String cause) {
        return host.reports().stream().filter(r -> r.is("stop", cause)).count();
    }

    private static void assertNoWindowSystemFailure(ChildProcess host) {
        assertTrue(host.stderr().stream().noneMatch(line -> line.startsWith("X error")
                || line.startsWith("GLUT failed") || line.startsWith("Lost the connection")),
                "an X failure" + host.transcript());
        assertEquals(0, stopsHeard(host, "window-system-failed"), host.transcript());
    }

    private static void assertResting(Path journal, String what) throws Exception {
        int frames = SurfaceJournal.framesIn(journal, LOOK);
        assertTrue(frames <= MOST_RESTING_FRAMES, what + ": " + frames + " frames in " + LOOK
                + " ms");
    }

    private static void assertDrawing(Path journal, String what) throws Exception {
        int frames = SurfaceJournal.awaitFrames(journal, FEWEST_DRAWN_FRAMES);
        assertTrue(frames >= FEWEST_DRAWN_FRAMES, what + ": " + frames + " frames in "
                + SurfaceJournal.DRAW_DEADLINE + " ms");
    }

    private static boolean pause() throws InterruptedException {
        Thread.sleep(100);
        return true;
    }
}
