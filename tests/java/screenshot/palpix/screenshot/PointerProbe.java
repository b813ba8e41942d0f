package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.XWindow;
import palpix.hosttest.Xdotool;

/**
 * The pointer stylus (PALPIX_SIM_STYLUS=pointer) pressed onto the shape at one pixel of the
 * haptic window, with the real X pointer: where the host heard it touch. The view is the largest
 * square centred in the window, so a pixel's centre is a point of the view through it.
 */
final class PointerProbe {
    private static final long HOVER_PAUSE = 300; // [ms] the stylus comes under the pointer
    private static final double SHIFT = 0.5; // positions are x and y shifted by this
    static final double PRINTED = 1e-6; // positions are printed with six decimals

    private PointerProbe() {}

    /** The position report that a pixel's centre of a window that size must give. */
    static double[] expectedAt(int column, int row, int width, int height) {
        int side = Math.min(width, height);
        double x = (column + 0.5 - (width - side) / 2) * 2 / side - 1;
        double glRow = height - 1 - row; // GL counts rows from the bottom
        double y = (glRow + 0.5 - (height - side) / 2) * 2 / side - 1;
        return new double[] {x + SHIFT, y + SHIFT};
    }

    /**
     * Presses the stylus onto the shape at this pixel and lets go; the first position reported
     * in the contact. Fails if there is no touch, or no untouch after the release.
     */
    static double[] pressAt(ChildProcess host, XWindow window, int column, int row)
            throws IOException, InterruptedException {
        Xdotool.moveTo(window.id, column, row);
        Thread.sleep(HOVER_PAUSE);
        int seen = host.reports().size();
        Xdotool.run("mousedown", "1");
        Report touch = host.awaitReportAfter(seen, r -> r.command.equals("touch"), "a touch");
        assertEquals("yes", touch.args, "the first contact report" + host.transcript());
        int touched = seen;
        while (!host.reports().get(touched).command.equals("touch")) touched++;
        touched++; // the reports up to the touch
        Report position = host.awaitReportAfter(touched, r -> !r.command.equals("window.display"),
                "a position in the contact");
        assertEquals("position", position.command, "after the touch" + host.transcript());
        Xdotool.run("mouseup", "1");
        host.awaitReportAfter(touched, r -> r.is("touch", "no"), "the untouch");
        String[] values = position.args.split(" ");
        return new double[] {Double.parseDouble(values[0]), Double.parseDouble(values[1])};
    }
}
