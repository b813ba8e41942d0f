package palpix.demo;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Dimension;
import java.awt.Point;
import java.awt.Rectangle;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Where the panel goes for haptic windows wherever a window manager may put them. */
class PanelPlacementTest {
    private static final Dimension PANEL = new Dimension(244, 370);
    private static final Rectangle SCREEN = new Rectangle(0, 0, 1024, 768);
    private static final int GAP = PanelPlacement.GAP;

    static Stream<Arguments> placements() {
        return Stream.of(
                Arguments.of("at the left edge: to its right", SCREEN,
                        new Rectangle(0, 0, 502, 525), new Point(502 + GAP, 0), true),
                Arguments.of("centred (openbox, mutter): to its right", SCREEN,
                        new Rectangle(261, 121, 502, 525), new Point(763 + GAP, 121), true),
                Arguments.of("at the right edge: to its left", SCREEN,
                        new Rectangle(520, 100, 502, 525), new Point(520 - GAP - 244, 100), true),
                Arguments.of("as wide as the screen: below", SCREEN,
                        new Rectangle(0, 0, 1024, 300), new Point(0, 300 + GAP), true),
                Arguments.of("wide and low: above", SCREEN,
                        new Rectangle(0, 500, 1024, 268), new Point(0, 500 - GAP - 370), true),
                Arguments.of("low on the screen: to its right, kept on the screen", SCREEN,
                        new Rectangle(0, 600, 300, 168), new Point(300 + GAP, 768 - 370), true),
                Arguments.of("too little room on the right: the gap shrinks", SCREEN,
                        new Rectangle(270, 121, 502, 525), new Point(1024 - 244, 121), true),
                Arguments.of("under a task bar at the top: below it", new Rectangle(0, 30, 1024, 738),
                        new Rectangle(0, 0, 502, 525), new Point(502 + GAP, 30), true),
                Arguments.of("on a second screen to the right", new Rectangle(1024, 0, 1280, 1024),
                        new Rectangle(1100, 50, 502, 525), new Point(1602 + GAP, 50), true),
                Arguments.of("maximised: no room, the least covered", SCREEN,
                        new Rectangle(0, 0, 1024, 768), new Point(1024 - 244, 0), false));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("placements")
    void besideTheHapticWindow(String name, Rectangle screen, Rectangle haptic, Point expected,
            boolean clear) {
        Point corner = PanelPlacement.beside(haptic, PANEL, screen);
        assertEquals(expected, corner);
        Rectangle panel = new Rectangle(corner, PANEL);
        assertTrue(screen.contains(panel), "on the screen: " + panel);
        assertEquals(clear, !PanelPlacement.overlap(haptic, panel), "clear of " + haptic);
    }
}
