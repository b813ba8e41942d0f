package palpix.screenshot;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.imageio.ImageIO;
import palpix.hosttest.XWindow;

/**
 * A picture of one X window, taken with xwd and turned into PNG by ImageMagick, with the view
 * addressed in view coordinates (-1 to 1 on both axes, y up): the largest square centred in
 * the window's drawing area. Without a window
 * manager the window sits at (-1, -1): xwd then leaves out its first column and row, which are
 * off the screen, so the picture knows where in the window it starts.
 */
final class Screenshot {
    private static final Pattern WINDOW_ID = Pattern.compile("Window id: (0x[0-9a-fA-F]+)");
    private static final Pattern LEFT = Pattern.compile("Absolute upper-left X:\\s+(-?\\d+)");
    private static final Pattern TOP = Pattern.compile("Absolute upper-left Y:\\s+(-?\\d+)");
    private static final Pattern WIDTH = Pattern.compile("Width:\\s+(\\d+)");
    private static final Pattern HEIGHT = Pattern.compile("Height:\\s+(\\d+)");
    private static final String CONVERT = "/usr/bin/convert";
    private static final long TOOL_DEADLINE = 30; // [s] a hang guard
    private static final int RGB = 0xffffff;
    private static final long SETTLE_DEADLINE = 60; // [s] a hang guard
    private static final long RETRY_PAUSE = 100; // [ms]

    /**
     * Where an X window is: its id, its place on the screen, its size and the part of it off the
     * screen [pixels].
     */
    static final class Window {
        final String id;
        final int left;
        final int top;
        final int width;
        final int height;
        final int hiddenLeft;
        final int hiddenTop;

        private Window(String info) {
            id = group(WINDOW_ID, info);
            left = Integer.parseInt(group(LEFT, info));
            top = Integer.parseInt(group(TOP, info));
            width = Integer.parseInt(group(WIDTH, info));
            height = Integer.parseInt(group(HEIGHT, info));
            hiddenLeft = Math.max(0, -left);
            hiddenTop = Math.max(0, -top);
        }

        /** A rectangle of the screen, as a window that lies there would have it. */
        Window(String id, int left, int top, int width, int height) {
            this.id = id;
            this.left = left;
            this.top = top;
            this.width = width;
            this.height = height;
            hiddenLeft = Math.max(0, -left);
            hiddenTop = Math.max(0, -top);
        }

        /** Whether the two windows share a pixel of the screen. */
        boolean overlaps(Window other) {
            return left < other.left + other.width && other.left < left + width
                    && top < other.top + other.height && other.top < top + height;
        }

        @Override
        public String toString() {
            return width + "x" + height + "+" + left + "+" + top;
        }

        private static String group(Pattern pattern, String info) {
            Matcher match = pattern.matcher(info);
            if (!match.find()) throw new IllegalStateException("xwininfo said: " + info);
            return match.group(1);
        }
    }

    final Window window;
    private final BufferedImage image;

    private Screenshot(Window window, BufferedImage image) {
        this.window = window;
        this.image = image;
    }

    /** The window of that name, or null while there is none. */
    static Window findWindow(String name, Path scratch) throws IOException, InterruptedException {
        Path info = scratch.resolve("xwininfo.txt");
        if (run(info, "xwininfo", "-name", name) != 0) return null;
        return new Window(Files.readString(info));
    }

    /**
     * The first picture of the named window that shows what is wanted, taken again and again: a
     * window may not be mapped yet, nor drawn, when its program says it is open.
     */
    static Screenshot await(String name, Path scratch, Predicate<Screenshot> wanted, String what)
            throws IOException, InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(SETTLE_DEADLINE);
        String last = "no window named \"" + name + "\"";
        do {
            Window window = findWindow(name, scratch);
            if (window != null) {
                try {
                    Screenshot shot = take(window, scratch);
                    if (wanted.test(shot)) return shot;
                    last = "not yet";
                } catch (IOException notMappedYet) {
                    last = notMappedYet.getMessage();
                }
            }
            Thread.sleep(RETRY_PAUSE);
        } while (System.nanoTime() < deadline);
        throw new AssertionError("\"" + name + "\" never showed " + what + ": " + last);
    }

    /** A picture of this window, where it is now. */
    static Screenshot of(XWindow window, Path scratch) throws IOException, InterruptedException {
        return take(new Window(XWindow.run("xwininfo", "-id", window.id)), scratch);
    }

    /** The whole screen. */
    static Screenshot screen(Path scratch) throws IOException, InterruptedException {
        Path info = scratch.resolve("xwininfo.txt");
        check(run(info, "xwininfo", "-root"), "xwininfo", info);
        return take(new Window(Files.readString(info)), scratch);
    }

    /**
     * The first picture of the whole screen that shows what is wanted, taken again and again:
     * a picture taken while the server is busy may come out unreadable.
     */
    static Screenshot awaitScreen(Path scratch, Predicate<Screenshot> wanted, String what)
            throws IOException, InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(SETTLE_DEADLINE);
        String last = "no picture";
        do {
            try {
                Screenshot screen = screen(scratch);
                if (wanted.test(screen)) return screen;
                last = "not yet";
            } catch (IOException unreadable) {
                last = unreadable.getMessage();
            }
            Thread.sleep(RETRY_PAUSE);
        } while (System.nanoTime() < deadline);
        throw new AssertionError("the screen never showed " + what + ": " + last);
    }

    static Screenshot take(Window window, Path scratch) throws IOException, InterruptedException {
        Path xwd = scratch.resolve("window.xwd");
        Path png = scratch.resolve("window.png");
        Path log = scratch.resolve("tools.txt");
        check(run(log, "xwd", "-id", window.id, "-silent", "-out", xwd.toString()), "xwd", log);
        check(run(log, CONVERT, xwd.toString(), png.toString()), "convert", log);
        BufferedImage image = ImageIO.read(png.toFile());
        if (image == null) throw new IOException(png + " holds no image ImageIO reads");
        if (image.getWidth() < window.width - window.hiddenLeft
                || image.getHeight() < window.height - window.hiddenTop) {
            // A window still being laid out or resized since xwininfo looked.
            throw new IOException("the window is " + image.getWidth() + " x " + image.getHeight()
                    + " pixels, not " + window.width + " x " + window.height);
        }
        return new Screenshot(window, image);
    }

    /** The side of the view, the largest square centred in the window [pixels]. */
    int viewSide() {
        return Math.min(window.width, window.height);
    }

    /** The colour at a point of the view, as 0xRRGGBB. */
    int at(double x, double y) {
        int side = viewSide();
        int column = (window.width - side) / 2
                + (int) Math.min(side - 1, Math.floor((x + 1) / 2 * side));
        // The view's margin below it, as GL counts rows: from the bottom.
        int rowFromBottom = (window.height - side) / 2
                + (int) Math.min(side - 1, Math.floor((y + 1) / 2 * side));
        return pixel(column, window.height - 1 - rowFromBottom);
    }

    /** The colour of a pixel, counted from the window's upper left corner, as 0xRRGGBB. */
    int pixel(int column, int row) {
        return image.getRGB(column - window.hiddenLeft, row - window.hiddenTop) & RGB;
    }

    /** Whether some pixel of this picture of the screen inside another window has the colour. */
    boolean shows(Window inside, int rgb) {
        return count(inside, rgb) > 0;
    }

    /** How many pixels of this picture of the screen inside another window have the colour. */
    long count(Window inside, int rgb) {
        long count = 0;
        for (int row = Math.max(0, inside.top); row < inside.top + inside.height; row++) {
            for (int column = Math.max(0, inside.left); column < inside.left + inside.width;
                    column++) {
                if (pixel(column, row) == rgb) count++;
            }
        }
        return count;
    }

    /** The fraction of the whole window that has this colour (the hidden border has none). */
    double fractionOf(int rgb) {
        long count = 0;
        for (int row = 0; row < image.getHeight(); row++) {
            for (int column = 0; column < image.getWidth(); column++) {
                if ((image.getRGB(column, row) & RGB) == rgb) count++;
            }
        }
        return (double) count / ((long) window.width * window.height);
    }

    private static int run(Path output, String... command)
            throws IOException, InterruptedException {
        Process tool = new ProcessBuilder(List.of(command)).redirectErrorStream(true)
                .redirectOutput(output.toFile()).start();
        if (!tool.waitFor(TOOL_DEADLINE, TimeUnit.SECONDS)) {
            tool.destroyForcibly();
            throw new IOException(command[0] + " did not end within " + TOOL_DEADLINE + " s");
        }
        return tool.exitValue();
    }

    private static void check(int status, String tool, Path log) throws IOException {
        if (status != 0) {
            throw new IOException(
                    tool + " failed, status " + status + ": " + Files.readString(log));
        }
    }
}
