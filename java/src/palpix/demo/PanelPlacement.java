package palpix.demo;

import java.awt.Dimension;
import java.awt.Point;
import java.awt.Rectangle;

/**
 * Where the panel goes beside the haptic window: to its right, else its left, below, above,
 * each side tried with the panel kept inside the screen's free area. Where no side has room the
 * panel takes the place that covers least of the haptic window.
 */
final class PanelPlacement {
    /** Room between the two windows [pixels]. */
    static final int GAP = 16;

    private PanelPlacement() {}

    /**
     * The panel's upper left corner.
     *
     * @param haptic the haptic window's frame on the screen [pixels]
     * @param panel the panel's size, its frame included [pixels]
     * @param screen the screen's free area, without task bars [pixels]
     */
    static Point beside(Rectangle haptic, Dimension panel, Rectangle screen) {
        Point[] sides = {
            new Point(haptic.x + haptic.width + GAP, haptic.y),
            new Point(haptic.x - GAP - panel.width, haptic.y),
            new Point(haptic.x, haptic.y + haptic.height + GAP),
            new Point(haptic.x, haptic.y - GAP - panel.height),
        };
        Point best = null;
        long bestCover = Long.MAX_VALUE; // [pixels] of the haptic window under the panel
        for (Point side : sides) {
            Point kept = keptInside(side, panel, screen);
            long cover = area(haptic.intersection(new Rectangle(kept, panel)));
            if (cover < bestCover) {
                best = kept;
                bestCover = cover;
            }
        }
        return best;
    }

    /** Whether the two boxes share a pixel. */
    static boolean overlap(Rectangle a, Rectangle b) {
        return area(a.intersection(b)) > 0;
    }

    /** The point moved just as far as the panel needs to lie inside the screen (top left first). */
    private static Point keptInside(Point corner, Dimension panel, Rectangle screen) {
        int x = Math.max(screen.x, Math.min(corner.x, screen.x + screen.width - panel.width));
        int y = Math.max(screen.y, Math.min(corner.y, screen.y + screen.height - panel.height));
        return new Point(x, y);
    }

    private static long area(Rectangle box) {
        return box.isEmpty() ? 0 : (long) box.width * box.height;
    }
}
