package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.TestSettings;
import palpix.hosttest.XWindow;

/**
 * What the window shows: the amber sphere, and after "change" "square" the square, both in the
 * largest square centred in the window, with black margins beside it.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class ShapeScreenshotTest {
    private static final String WINDOW_NAME = "Haptic Device Window";
    private static final int WIDTH = 400; // [pixels] not square: the view is a square inside
    private static final int HEIGHT = 300; // [pixels]
    private static final int MARGIN = (WIDTH - HEIGHT) / 2; // [pixels] left and right of the view
    private static final int AMBER = 0xffc800;
    private static final int BLACK = 0x000000;
    private static final double AREA_TOLERANCE = 0.01; // of the window's area

    /** A point of the view, (x, y) in -1..1 with y up, and the colour it must have. */
    private static final class Probe {
        final String where;
        final double x;
        final double y;
        final int rgb;

        Probe(String where, double x, double y, int rgb) {
            this.where = where;
            this.x = x;
            this.y = y;
            this.rgb = rgb;
        }
    }

    private static final Probe[] CORNERS_OF_THE_VIEW = {
        new Probe("upper left corner of the view", -0.97, 0.97, BLACK),
        new Probe("upper right corner of the view", 0.97, 0.97, BLACK),
        new Probe("lower left corner of the view", -0.97, -0.97, BLACK),
        new Probe("lower right corner of the view", 0.97, -0.97, BLACK),
    };
    private static final Probe[] SPHERE = {
        new Probe("centre", 0, 0, AMBER),
        new Probe("inside the rim, right", 0.47, 0, AMBER),
        new Probe("inside the rim, top", 0, 0.47, AMBER),
        new Probe("outside the rim, left", -0.53, 0, BLACK),
        new Probe("between the rim and the square's corner", 0.42, 0.42, BLACK),
    };
    private static final Probe[] SQUARE = {
        new Probe("centre", 0, 0, AMBER),
        new Probe("upper right corner of the square", 0.47, 0.47, AMBER),
        new Probe("lower left corner of the square", -0.47, -0.47, AMBER),
        new Probe("between the rim and the square's corner", 0.42, 0.42, AMBER),
        new Probe("just outside the square, right", 0.53, 0.2, BLACK),
        new Probe("just outside the square, below", -0.2, -0.53, BLACK),
    };

    @Test
    void theWindowShowsTheSphereThenTheSquare() throws Exception {
        Path scratch = Files.createDirectories(TestSettings.workDir().resolve("screenshot"));
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_CLOCK", "frame:1"))) {
            host.tell("start", Integer.toString(WIDTH), Integer.toString(HEIGHT));
            host.awaitLine("started\ttrue"::equals, "start's outcome");
            Screenshot sphere = awaitPicture(scratch, SPHERE[0]);
            assertEquals(WIDTH, sphere.window.width, "window width");
            assertEquals(HEIGHT, sphere.window.height, "window height");
            check("sphere", sphere, SPHERE, Math.PI / 16);

            // With no window manager GLUT names neither the window's process nor its class.
            XWindow window = XWindow.awaitOwnedBy(host.pid(), WINDOW_NAME);
            assertEquals("WM_CLASS(STRING) = \"palpix\", \"Palpix\"", window.property("WM_CLASS"));

            host.tell("send", "change", "square", "1");
            Screenshot square = awaitPicture(scratch, SQUARE[3]);
            check("square", square, SQUARE, 0.25);

            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
        }
    }

    /** {@code area}: the shape's share of the view. */
    private static void check(String shape, Screenshot picture, Probe[] probes, double area) {
        for (Probe[] table : new Probe[][] {probes, CORNERS_OF_THE_VIEW}) {
            for (Probe probe : table) {
                assertEquals(hex(probe.rgb), hex(picture.at(probe.x, probe.y)),
                        shape + ": " + probe.where);
            }
        }
        // From below the first row, which is off the screen without a window manager.
        for (int row = HEIGHT / 20; row < HEIGHT; row += HEIGHT / 10) {
            assertEquals(hex(BLACK), hex(picture.pixel(MARGIN / 2, row)), shape + ": left margin");
            assertEquals(hex(BLACK), hex(picture.pixel(WIDTH - 1 - MARGIN / 2, row)),
                    shape + ": right margin");
        }
        double viewShare = (double) HEIGHT * HEIGHT / (WIDTH * HEIGHT);
        assertEquals(area * viewShare, picture.fractionOf(AMBER), AREA_TOLERANCE,
                shape + ": amber area");
    }

    /** The first picture in which the sign shows. */
    private static Screenshot awaitPicture(Path scratch, Probe sign) throws Exception {
        return Screenshot.await(WINDOW_NAME, scratch, shot -> shot.at(sign.x, sign.y) == sign.rgb,
                sign.where + " as " + hex(sign.rgb));
    }

    private static String hex(int rgb) {
        return String.format("#%06x", rgb);
    }
}
