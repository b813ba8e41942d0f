package palpix.screenshot;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Locale;
import java.util.concurrent.TimeUnit;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.XWindow;

/**
 * Where the amber shape lies in a picture of the haptic window: how many pixels, their bounding
 * box and their centre [pixels from the window's upper left corner], and whether that is the
 * sphere, round and centred in the window, as large as the view (the largest centred square)
 * makes it.
 */
final class DrawnShape {
    static final int AMBER = 0xffc800;
    /** How far the centre may lie from the window's [pixels]: an odd margin is half a pixel. */
    private static final double CENTRE_TOLERANCE = 1.0;
    /** How much the box's width and height may differ, and from half the view [pixels]. */
    private static final int SIZE_TOLERANCE = 2;
    private static final double AREA_TOLERANCE = 0.02; // of the sphere's area
    private static final long RETRY_PAUSE = 100; // [ms]

    final long count;
    final int left;
    final int right; // inclusive
    final int top;
    final int bottom; // inclusive
    final double centreX;
    final double centreY;
    private final Screenshot.Window window;

    private DrawnShape(Screenshot shot) {
        window = shot.window;
        long pixels = 0;
        int l = Integer.MAX_VALUE, r = Integer.MIN_VALUE, t = Integer.MAX_VALUE;
        int b = Integer.MIN_VALUE;
        double sumX = 0, sumY = 0;
        for (int row = window.hiddenTop; row < window.height; row++) {
            for (int column = window.hiddenLeft; column < window.width; column++) {
                if (shot.pixel(column, row) != AMBER) continue;
                pixels++;
                l = Math.min(l, column);
                r = Math.max(r, column);
                t = Math.min(t, row);
                b = Math.max(b, row);
                sumX += column + 0.5;
                sumY += row + 0.5;
            }
        }
        count = pixels;
        left = l;
        right = r;
        top = t;
        bottom = b;
        centreX = pixels == 0 ? Double.NaN : sumX / pixels;
        centreY = pixels == 0 ? Double.NaN : sumY / pixels;
    }

    static DrawnShape in(Screenshot shot) {
        return new DrawnShape(shot);
    }

    /** The first picture of the window with the sphere round and centred in it. */
    static Screenshot awaitSphere(XWindow window, Path scratch, String what)
            throws IOException, InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
        String misfit;
        do {
            Screenshot shot = Screenshot.of(window, scratch);
            misfit = in(shot).misfitAsSphere();
            if (misfit == null) return shot;
            Thread.sleep(RETRY_PAUSE);
        } while (System.nanoTime() < deadline);
        throw new AssertionError(what + ": the sphere never showed round and centred: " + misfit);
    }

    /** The side of the view the shape was drawn in [pixels]. */
    int viewSide() {
        return Math.min(window.width, window.height);
    }

    /** The drawn radius [pixels]. */
    double radius() {
        return (right - left + 1) / 2.0;
    }

    /** Why this is not the sphere round and centred in the view, or null when it is. */
    String misfitAsSphere() {
        if (count == 0) return "no amber pixel";
        int side = viewSide();
        int width = right - left + 1;
        int height = bottom - top + 1;
        double area = Math.PI / 16 * side * side;
        if (Math.abs(centreX - window.width / 2.0) > CENTRE_TOLERANCE
                || Math.abs(centreY - window.height / 2.0) > CENTRE_TOLERANCE) {
            return "not centred: " + this;
        }
        if (Math.abs(width - height) > SIZE_TOLERANCE) return "not round: " + this;
        if (Math.abs(width - side / 2.0) > SIZE_TOLERANCE) return "not half the view: " + this;
        if (Math.abs(count - area) > AREA_TOLERANCE * area) return "not a disc's area: " + this;
        return null;
    }

    @Override
    public String toString() {
        return String.format(Locale.ROOT,
                "%d amber pixels in %d..%d x %d..%d, centre (%.1f, %.1f), in a %d x %d window",
                count, left, right, top, bottom, centreX, centreY, window.width, window.height);
    }
}
