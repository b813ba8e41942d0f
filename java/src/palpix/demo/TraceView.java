package palpix.demo;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import javax.swing.JComponent;

/**
 * The shape's outline seen from above, and the recent contact positions on it: "position"
 * reports run from 0 to 1 across the shape, x to the right and y up. Swing thread only.
 */
final class TraceView extends JComponent {
    private static final long serialVersionUID = 1L;
    static final Color BACKGROUND = Color.WHITE;
    static final Color OUTLINE = new Color(0x505050);
    static final Color TRACE = new Color(0x1e64d2);
    /** Positions kept: a few seconds of contact at the rate the panel takes them. */
    static final int KEPT = 256;
    private static final int SIDE = 200; // [pixels]
    private static final int MARGIN = 12; // [pixels] room for positions just off the shape
    private static final int DOT = 3; // [pixels]
    private static final int LATEST_DOT = 7; // [pixels]

    private final double[] xs = new double[KEPT];
    private final double[] ys = new double[KEPT];
    private int next; // where the next position goes
    private int count; // positions kept, up to KEPT
    private boolean square;

    TraceView() {
        setPreferredSize(new Dimension(SIDE + 2 * MARGIN, SIDE + 2 * MARGIN));
        setMinimumSize(getPreferredSize());
    }

    /** Which outline to draw: the square, or the sphere's circle. */
    void setSquare(boolean square) {
        this.square = square;
        repaint();
    }

    /** Forgets the positions: a new session's trace starts afresh. */
    void clear() {
        count = 0;
        next = 0;
        repaint();
    }

    /** One position, 0 to 1 across the shape on each axis. */
    void add(double x, double y) {
        xs[next] = x;
        ys[next] = y;
        next = (next + 1) % KEPT;
        count = Math.min(count + 1, KEPT);
        repaint();
    }

    @Override
    protected void paintComponent(Graphics graphics) {
        Graphics2D g = (Graphics2D) graphics.create();
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        g.setColor(BACKGROUND);
        g.fillRect(0, 0, getWidth(), getHeight());
        int side = Math.min(getWidth(), getHeight()) - 2 * MARGIN; // [pixels] the shape's width
        int left = (getWidth() - side) / 2;
        int top = (getHeight() - side) / 2;
        g.setColor(OUTLINE);
        if (square) {
            g.drawRect(left, top, side, side);
        } else {
            g.drawOval(left, top, side, side);
        }
        g.setColor(TRACE);
        for (int i = 0; i < count; i++) {
            int index = (next - count + i + KEPT) % KEPT;
            int dot = i == count - 1 ? LATEST_DOT : DOT;
            int column = left + (int) Math.round(xs[index] * side);
            int row = top + (int) Math.round((1 - ys[index]) * side);
            g.fillOval(column - dot / 2, row - dot / 2, dot, dot);
        }
        g.dispose();
    }
}
