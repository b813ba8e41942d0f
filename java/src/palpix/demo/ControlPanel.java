package palpix.demo;

import java.awt.BorderLayout;
import java.awt.Component;
import java.awt.FlowLayout;
import java.awt.Font;
import java.awt.GridLayout;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.util.Locale;
import javax.swing.AbstractButton;
import javax.swing.BorderFactory;
import javax.swing.BoxLayout;
import javax.swing.ButtonGroup;
import javax.swing.JButton;
import javax.swing.JComponent;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JToggleButton;
import javax.swing.WindowConstants;

/**
 * The demo's window beside the haptic one: buttons for the shape, a lamp lit while the stylus
 * touches it, the contact's x and y, a trace of recent positions over the shape's outline, and
 * Dispose. The shape buttons fill the top row and Dispose the bottom one. Swing thread only.
 */
final class ControlPanel extends JFrame {
    private static final long serialVersionUID = 1L;
    static final String TITLE = "palpix demo";
    private static final int PAD = 8; // [pixels]
    private static final int GAP_TO_HAPTIC_WINDOW = 16; // [pixels]
    private static final String NO_CONTACT = "x      -  y      -"; // as wide as a position
    // The "change" arguments that select the shapes.
    private static final String SPHERE_SHAPE = "circle";
    private static final String SQUARE_SHAPE = "square";

    /** What the buttons ask for; each returns at once. */
    interface Actions {
        void change(String shape);

        void dispose();
    }

    private final Actions actions;
    private final JToggleButton sphere = new JToggleButton("Sphere", true);
    private final JToggleButton square = new JToggleButton("Square");
    private final JButton dispose = new JButton("Dispose");
    private final TouchIndicator touch = new TouchIndicator();
    private final JLabel contact = new JLabel(NO_CONTACT);
    private final JLabel status = new JLabel("waiting for the first frame");
    private final TraceView trace = new TraceView();

    ControlPanel(Actions actions) {
        super(TITLE);
        this.actions = actions;
        setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent event) {
                disposeDevice();
            }
        });
        sphere.addActionListener(event -> choose(SPHERE_SHAPE));
        square.addActionListener(event -> choose(SQUARE_SHAPE));
        dispose.addActionListener(event -> disposeDevice());
        ButtonGroup shapes = new ButtonGroup();
        shapes.add(sphere);
        shapes.add(square);

        JPanel top = new JPanel(new GridLayout(1, 2, PAD, 0));
        top.setBorder(BorderFactory.createEmptyBorder(PAD, PAD, PAD / 2, PAD));
        top.add(sphere);
        top.add(square);

        contact.setFont(new Font(Font.MONOSPACED, Font.PLAIN, contact.getFont().getSize()));
        JPanel touchRow = new JPanel(new FlowLayout(FlowLayout.LEFT, PAD, 0));
        touchRow.add(touch);
        touchRow.add(new JLabel("touch"));
        touchRow.add(contact);
        JPanel middle = new JPanel();
        middle.setLayout(new BoxLayout(middle, BoxLayout.Y_AXIS));
        middle.setBorder(BorderFactory.createEmptyBorder(PAD / 2, PAD, PAD / 2, PAD));
        for (JComponent part : new JComponent[] {touchRow, trace, status}) {
            part.setAlignmentX(Component.CENTER_ALIGNMENT);
            middle.add(part);
        }

        JPanel bottom = new JPanel(new GridLayout(1, 1));
        bottom.setBorder(BorderFactory.createEmptyBorder(PAD / 2, PAD, PAD, PAD));
        bottom.add(dispose);

        getContentPane().add(top, BorderLayout.NORTH);
        getContentPane().add(middle, BorderLayout.CENTER);
        getContentPane().add(bottom, BorderLayout.SOUTH);
        pack();
        setResizable(false);
        setLocation(Demo.WINDOW_WIDTH + GAP_TO_HAPTIC_WINDOW, 0);
    }

    /** Shows what one report says. */
    void show(DeviceReport report) {
        switch (report.command) {
            case "window.display":
                status.setText("running");
                break;
            case "touch":
                boolean touched = report.args.equals("yes");
                touch.setTouched(touched);
                if (!touched) contact.setText(NO_CONTACT);
                break;
            case "position":
                showPosition(report.args);
                break;
            case "stop":
                status.setText("stopped");
                enableButtons(false);
                break;
            default:
                break;
        }
    }

    /** "X Y", each 0 to 1 across the shape, with a decimal point. */
    private void showPosition(String args) {
        String[] xy = args.split(" ");
        if (xy.length != 2) return;
        try {
            double x = Double.parseDouble(xy[0]);
            double y = Double.parseDouble(xy[1]);
            contact.setText(String.format(Locale.ROOT, "x %6.3f  y %6.3f", x, y));
            trace.add(x, y);
        } catch (NumberFormatException notAPosition) {
            // Not what the library sends; nothing to show.
        }
    }

    private void choose(String shape) {
        trace.setSquare(shape.equals(SQUARE_SHAPE));
        actions.change(shape);
    }

    private void disposeDevice() {
        status.setText("disposing");
        enableButtons(false);
        actions.dispose();
    }

    private void enableButtons(boolean enabled) {
        for (AbstractButton button : new AbstractButton[] {sphere, square, dispose}) {
            button.setEnabled(enabled);
        }
    }
}
