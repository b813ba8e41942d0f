package palpix.screenshot;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.imageio.ImageIO;

/**
 * A picture of one X window, taken with xwd and turned into PNG by ImageMagick, with the window's
 * drawing area addressed in view coordinates (-1 to 1 on both axes, y up).
 */
final class Screenshot {
    private static final Pattern WINDOW_ID = Pattern.compile("Window id: (0x[0-9a-fA-F]+)");
    private static final String CONVERT = "/usr/bin/convert";
    private static final long TOOL_DEADLINE = 30; // [s] a hang guard
    private static final int RGB = 0xffffff;

    private final BufferedImage image;

    private Screenshot(BufferedImage image) {
        this.image = image;
    }

    /** The id of the window of that name, or null while there is none. */
    static String findWindow(String name, Path scratch) throws IOException, InterruptedException {
        Path info = scratch.resolve("xwininfo.txt");
        if (run(info, "xwininfo", "-name", name) != 0) return null;
        Matcher id = WINDOW_ID.matcher(Files.readString(info));
        return id.find() ? id.group(1) : null;
    }

    static Screenshot take(String windowId, Path scratch) throws IOException, InterruptedException {
        Path xwd = scratch.resolve("window.xwd");
        Path png = scratch.resolve("window.png");
        Path log = scratch.resolve("tools.txt");
        check(run(log, "xwd", "-id", windowId, "-silent", "-out", xwd.toString()), "xwd", log);
        check(run(log, CONVERT, xwd.toString(), png.toString()), "convert", log);
        return new Screenshot(ImageIO.read(png.toFile()));
    }

    int width() {
        return image.getWidth();
    }

    int height() {
        return image.getHeight();
    }

    /** The colour at a point of the view, as 0xRRGGBB. */
    int at(double x, double y) {
        int column = (int) Math.min(width() - 1, Math.floor((x + 1) / 2 * width()));
        int row = (int) Math.min(height() - 1, Math.floor((1 - y) / 2 * height()));
        return image.getRGB(column, row) & RGB;
    }

    /** The fraction of all pixels that have this colour. */
    double fractionOf(int rgb) {
        long count = 0;
        for (int row = 0; row < height(); row++) {
            for (int column = 0; column < width(); column++) {
                if ((image.getRGB(column, row) & RGB) == rgb) count++;
            }
        }
        return (double) count / ((long) width() * height());
    }

    private static int run(Path output, String... command) throws IOException, InterruptedException {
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
            throw new IOException(tool + " failed, status " + status + ": " + Files.readString(log));
        }
    }
}
