package palpix.demo;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import javax.swing.JComponent;

/** A lamp that is lit while the stylus touches the shape. Swing thread only. */
final class TouchIndicator extends JComponent {
    private static final long serialVersionUID = 1L;
    static final Color LIT = new Color(0x2ecc40);
    static final Color UNLIT = new Color(0x9e9e9e);
    private static final int DIAMETER = 28; // [pixels]

    private boolean touched;

    TouchIndicator() {
        setPreferredSize(new Dimension(DIAMETER, DIAMETER));
        setMinimumSize(getPreferredSize());
        setToolTipText("lit while the stylus touches the shape");
    }

    void setTouched(boolean touched) {
        if (this.touched == touched) return;
        this.touched = touched;
        repaint();
    }

    @Override
    protected void paintComponent(Graphics graphics) {
        Graphics2D g = (Graphics2D) graphics.create();
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        int size = Math.min(getWidth(), getHeight()) - 1;
        g.setColor(touched ? LIT : UNLIT);
        g.fillOval((getWidth() - size) / 2, (getHeight() - size) / 2, size, size);
        g.dispose();
    }
}
