package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;
import palpix.hosttest.XWindow;
import palpix.hosttest.Xdotool;

/**
 * The first frame's report names the window's inner area on the screen, in the X server's
 * pixels: the rectangle xwininfo gives, with the whole amber sphere inside it on a picture of
 * the screen. Under a window manager (which frames and places the window) and without one.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class WindowPlaceTest {
    private static final int WIDTH = 400; // [pixels] asked for
    private static final int HEIGHT = 300;
    private static final double SPHERE_AREA = Math.PI / 16; // of the view, a square
    private static final double AREA_TOLERANCE = 0.02;

    @Test
    void theFirstFrameNamesTheWindowsPlaceOnTheScreen() throws Exception {
        Path scratch = Files.createDirectories(TestSettings.workDir().resolve("window-place"));
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("start", Integer.toString(WIDTH), Integer.toString(HEIGHT));
            Report shown = host.awaitReport(r -> r.command.equals("window.display"),
                    "the first frame");
            String[] area = shown.args.split(" ", -1);
            assertEquals(4, area.length, "X Y WIDTH HEIGHT: " + shown);
            Screenshot.Window reported = new Screenshot.Window("reported",
                    Integer.parseInt(area[0]), Integer.parseInt(area[1]),
                    Integer.parseInt(area[2]), Integer.parseInt(area[3]));

            XWindow window = XWindow.awaitOwnedBy(host.pid(), Xdotool.WINDOW_NAME);
            XWindow.Geometry geometry = window.geometry();
            String where = "reported " + reported + ", xwininfo " + geometry + " under "
                    + XWindow.windowManager();
            System.out.println("the window's place: " + where);
            assertEquals(geometry.left, reported.left, where);
            assertEquals(geometry.top, reported.top, where);
            assertEquals(geometry.width, reported.width, where);
            assertEquals(geometry.height, reported.height, where);

            int side = Math.min(reported.width, reported.height);
            double sphere = SPHERE_AREA * side * side;
            Screenshot screen = Screenshot.awaitScreen(scratch,
                    s -> s.count(s.window, DrawnShape.AMBER) >= sphere * (1 - AREA_TOLERANCE),
                    "the whole sphere");
            long amber = screen.count(screen.window, DrawnShape.AMBER);
            long inside = screen.count(reported, DrawnShape.AMBER);
            assertEquals(amber, inside, "every amber pixel inside the reported area: " + where);
            assertEquals(1, inside / sphere, AREA_TOLERANCE, "the whole sphere: " + where);
            host.tell("close");
            host.awaitLine("closed"::equals, "the close");
            host.endInput();
            host.assertEndedWith(0);
        }
    }
}
