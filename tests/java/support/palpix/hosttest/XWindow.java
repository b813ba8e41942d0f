package palpix.hosttest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;

/**
 * One client's top-level X window on the test's display, found by the process that owns it, and
 * what the window manager did with it: its place and size (xwininfo), its properties (xprop), and
 * the manager's actions on it (wmctrl: maximise, resize; xdotool: minimise). Under a window
 * manager (scripts/with-display --wm) the id is the client's own window, not the manager's frame.
 */
public final class XWindow {
    /** The window manager that manages the display, as scripts/with-display --wm names it. */
    public static final String WM_ENVIRONMENT = "PALPIX_TEST_WM";

    private static final Pattern LEFT = Pattern.compile("Absolute upper-left X:\\s+(-?\\d+)");
    private static final Pattern TOP = Pattern.compile("Absolute upper-left Y:\\s+(-?\\d+)");
    private static final Pattern WIDTH = Pattern.compile("Width:\\s+(\\d+)");
    private static final Pattern HEIGHT = Pattern.compile("Height:\\s+(\\d+)");
    private static final Pattern MAP_STATE = Pattern.compile("Map State:\\s+(\\w+)");
    private static final long RETRY_PAUSE = 50; // [ms]

    /** The window's id, as "0x..." the X tools take it. */
    public final String id;

    private XWindow(String id) {
        this.id = id;
    }

    /** The window manager's name ("openbox", "i3"), or null when the display has none. */
    public static String windowManager() {
        return System.getenv(WM_ENVIRONMENT);
    }

    /** A window by its id. */
    public static XWindow of(String id) {
        return new XWindow(id);
    }

    /**
     * The one window with this title that the process owns (its _NET_WM_PID), once it is there.
     * Fails if none comes within the deadline, or if there are more.
     */
    public static XWindow awaitOwnedBy(long pid, String title)
            throws IOException, InterruptedException {
        return awaitOne("process " + pid + "'s window \"" + title + "\"", "--pid",
                Long.toString(pid), "--name", exactly(title));
    }

    /** The one window with this title, for a client that names no process (Xt's, say). */
    public static XWindow awaitNamed(String title) throws IOException, InterruptedException {
        return awaitOne("the window \"" + title + "\"", "--name", exactly(title));
    }

    private static XWindow awaitOne(String what, String... search)
            throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of("xdotool", "search", "--all"));
        command.addAll(List.of(search));
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
        do {
            Result found = tool(command.toArray(new String[0]));
            // A window reparented while xdotool walks the tree is met twice.
            List<String> ids = found.lines().stream().distinct().collect(Collectors.toList());
            if (found.status == 0 && ids.size() == 1) {
                return new XWindow(String.format("0x%x", Long.parseLong(ids.get(0))));
            }
            if (ids.size() > 1) fail(ids.size() + " windows match: " + what);
            Thread.sleep(RETRY_PAUSE);
        } while (System.nanoTime() < deadline);
        fail(what + " did not show within " + ChildProcess.DEADLINE + " s");
        return null;
    }

    /** An xdotool name pattern (an extended regular expression) for exactly this title. */
    private static String exactly(String title) {
        return "^" + title.replaceAll("[\\\\^$.|?*+()\\[\\]{}]", "\\\\$0") + "$";
    }

    /** Where a window's drawing area lies on the screen, and its size [pixels]. */
    public static final class Geometry {
        public final int left;
        public final int top;
        public final int width;
        public final int height;
        /** Whether the window is viewable: mapped, and so are its ancestors. */
        public final boolean viewable;

        Geometry(String xwininfo) {
            left = Integer.parseInt(group(LEFT, xwininfo));
            top = Integer.parseInt(group(TOP, xwininfo));
            width = Integer.parseInt(group(WIDTH, xwininfo));
            height = Integer.parseInt(group(HEIGHT, xwininfo));
            viewable = group(MAP_STATE, xwininfo).equals("IsViewable");
        }

        @Override
        public String toString() {
            return width + "x" + height + "+" + left + "+" + top + (viewable ? "" : " (not viewable)");
        }
    }

    /** The window's geometry now. */
    public Geometry geometry() throws IOException, InterruptedException {
        return new Geometry(run("xwininfo", "-id", id));
    }

    /** The first geometry that is wanted, looked at again and again until the deadline. */
    public Geometry awaitGeometry(Predicate<Geometry> wanted, String what)
            throws IOException, InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
        Geometry last;
        do {
            last = geometry();
            if (wanted.test(last)) return last;
            Thread.sleep(RETRY_PAUSE);
        } while (System.nanoTime() < deadline);
        fail("window " + id + " never became " + what + "; last " + last);
        return null;
    }

    /** One property as xprop prints it ("WM_CLASS(STRING) = \"palpix\", \"Palpix\""). */
    public String property(String name) throws IOException, InterruptedException {
        return run("xprop", "-id", id, name).trim();
    }

    /** Asks the window manager to maximise the window. */
    public void maximise() throws IOException, InterruptedException {
        run("wmctrl", "-i", "-r", id, "-b", "add,maximized_vert,maximized_horz");
    }

    /** Asks the window manager to give the window's drawing area this size [pixels]. */
    public void resize(int width, int height) throws IOException, InterruptedException {
        run("wmctrl", "-i", "-r", id, "-b", "remove,maximized_vert,maximized_horz");
        run("wmctrl", "-i", "-r", id, "-e", "0,-1,-1," + width + "," + height);
    }

    /** Asks the window manager to minimise (iconify) the window. */
    public void minimise() throws IOException, InterruptedException {
        run("xdotool", "windowminimize", id);
    }

    /** Asks the window manager to show the window again and raise it. */
    public void activate() throws IOException, InterruptedException {
        run("wmctrl", "-i", "-a", id);
    }

    /** Runs an X tool; its standard output. Fails the test if it fails. */
    public static String run(String... command) throws IOException, InterruptedException {
        Result result = tool(command);
        assertEquals(0, result.status, String.join(" ", command) + ": " + result.output);
        return result.output;
    }

    private static final class Result {
        final int status;
        final String output;

        Result(int status, String output) {
            this.status = status;
            this.output = output;
        }

        List<String> lines() {
            return output.isBlank() ? List.of() : Arrays.asList(output.trim().split("\n"));
        }
    }

    private static Result tool(String... command) throws IOException, InterruptedException {
        Process tool = new ProcessBuilder(command).redirectErrorStream(true).start();
        if (!tool.waitFor(ChildProcess.DEADLINE, TimeUnit.SECONDS)) {
            tool.destroyForcibly();
            fail(String.join(" ", command) + " did not end");
        }
        return new Result(tool.exitValue(),
                new String(tool.getInputStream().readAllBytes(), StandardCharsets.UTF_8));
    }

    private static String group(Pattern pattern, String text) {
        Matcher match = pattern.matcher(text);
        if (!match.find()) throw new IllegalStateException("xwininfo said: " + text);
        return match.group(1);
    }
}
