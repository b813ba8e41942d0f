package palpix.demo;

import java.awt.BorderLayout;
import java.awt.Canvas;
import java.awt.Color;
import java.awt.Component;
import java.awt.Dimension;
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
import palpix.haptics.HapticEvent;
import palpix.haptics.Shape;
import palpix.haptics.StopCause;

/**
 * The demo's one window: the workspace in a canvas, buttons for the shape, a lamp lit while the
 * stylus touches it, the contact's x and y, a trace of recent positions over the shape's outline,
 * and Close, which ends the session and then offers Start again. The shape buttons fill the top
 * row and Close the bottom one; the workspace lies between them, with the lamp and the trace at
 * its right. Resizing the window resizes the workspace. Closing the window ends the demo. Swing
 * thread only.
 */
final class ControlPanel extends JFrame {
    private static final long serialVersionUID = 1L;
    static final String TITLE = "palpix demo";
    private static final int PAD = 8; // [pixels]
    private static final String NO_CONTACT = "x      -  y      -"; // as wide as a position
    private static final String CLOSE = "Close";
    private static final String START_AGAIN = "Start again";

    /** What the buttons ask for; each returns at once. */
    interface Actions {
        void change(Shape shape);

        /** Ends the session; the panel stays. */
        void close();

        /** Opens a new session after one ended. */
        void startAgain();

        /** Ends the demo: the panel was closed. */
        void quit();
    }

    private final Actions actions;
    private final JToggleButton sphere = new JToggleButton("Sphere", true);
    private final JToggleButton square = new JToggleButton("Square");
    /** Close while a session runs, Start again once it ended. */
    private final JButton session = new JButton(CLOSE);
    private final TouchIndicator touch = new TouchIndicator();
    private final JLabel contact = new JLabel(NO_CONTACT);
    private final JLabel status = new JLabel("waiting for the first frame");
    private final TraceView trace = new TraceView();
    /** Where the session draws; black, as the workspace clears it, until the first frame. */
    private final Canvas workspace = new Canvas();
    /** Whether the session button now starts a session rather than closing one. */
    private boolean ended;

    /**
     * @param workspaceWidth the workspace's first width [pixels]
     * @param workspaceHeight its first height [pixels]
     */
    ControlPanel(Actions actions, int workspaceWidth, int workspaceHeight) {
        super(TITLE);
        this.actions = actions;
        setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent event) {
                status.setText("ending");
                enableButtons(false);
                actions.quit();
            }
        });
        sphere.addActionListener(event -> choose(Shape.SPHERE));
        square.addActionListener(event -> choose(Shape.SQUARE));
        session.addActionListener(event -> endOrStart());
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
        bottom.add(session);

        workspace.setPreferredSize(new Dimension(workspaceWidth, workspaceHeight));
        workspace.setBackground(Color.BLACK);
        // The keys stay with the buttons.
        workspace.setFocusable(false);

        getContentPane().add(top, BorderLayout.NORTH);
        getContentPane().add(workspace, BorderLayout.CENTER);
        getContentPane().add(middle, BorderLayout.EAST);
        getContentPane().add(bottom, BorderLayout.SOUTH);
        pack();
    }

    /** The canvas a session draws in; displayable once the window is packed. */
    Canvas workspace() {
        return workspace;
    }

    /** Shows what one event says. */
    void show(HapticEvent event) {
        if (event instanceof HapticEvent.WindowShown) {
            status.setText("running");
        } else if (event instanceof HapticEvent.Touch) {
            boolean touched = ((HapticEvent.Touch) event).touching();
            touch.setTouched(touched);
            if (!touched) contact.setText(NO_CONTACT);
        } else if (event instanceof HapticEvent.Position) {
            HapticEvent.Position position = (HapticEvent.Position) event;
            contact.setText(String.format(Locale.ROOT, "x %6.3f  y %6.3f", position.x(),
                    position.y()));
            trace.add(position.x(), position.y());
        } else if (event instanceof HapticEvent.Stopped) {
            showEnded("session ended: " + describe(((HapticEvent.Stopped) event).cause()));
        }
    }

    /** A start that did not open the device: Start again stays on offer. */
    void showStartFailed() {
        showEnded("the device did not start");
    }

    private void showEnded(String why) {
        status.setText(why);
        touch.setTouched(false);
        contact.setText(NO_CONTACT);
        ended = true;
        session.setText(START_AGAIN);
        sphere.setEnabled(false);
        square.setEnabled(false);
        session.setEnabled(true);
    }

    private static String describe(StopCause cause) {
        switch (cause) {
            case CLOSED:
                return "closed";
            case WINDOW_CLOSED:
                return "the window was closed";
            case LISTENER_FAILED:
                return "the listener failed";
            case WINDOW_SYSTEM_FAILED:
                return "the window system failed";
            case START_FAILED:
                return "the device did not start";
            case DISPOSED:
                return "disposed";
            default:
                return "for a reason this demo does not know";
        }
    }

    private void choose(Shape shape) {
        trace.setSquare(shape == Shape.SQUARE);
        actions.change(shape);
    }

    private void endOrStart() {
        enableButtons(false);
        if (ended) {
            status.setText("starting");
            ended = false;
            session.setText(CLOSE);
            trace.setSquare(false);
            trace.clear();
            sphere.setSelected(true);
            actions.startAgain();
        } else {
            status.setText("closing");
            actions.close();
        }
    }

    /** A new session runs: its window shows the sphere. */
    void showStarted() {
        enableButtons(true);
    }

    private void enableButtons(boolean enabled) {
        for (AbstractButton button : new AbstractButton[] {sphere, square, session}) {
            button.setEnabled(enabled);
        }
    }
}
