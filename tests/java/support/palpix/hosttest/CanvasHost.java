package palpix.hosttest;

import java.awt.BorderLayout;
import java.awt.Canvas;
import java.awt.Dimension;
import java.awt.Point;
import java.awt.event.ActionEvent;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.lang.reflect.InvocationTargetException;
import java.nio.charset.StandardCharsets;
import javax.swing.JButton;
import javax.swing.JFrame;
import javax.swing.JTextField;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticListener;

/**
 * A Swing application with the haptic workspace in a canvas of its frame, driven line by line
 * from standard input, for tests that run it as a child JVM. The frame holds a text field above
 * the canvas and a button below it. Fields are separated by tabs:
 *
 * <pre>
 *   open W H       -> canvas X Y W H      a new frame, its canvas W x H; where the canvas is
 *   start          -> started true|false  a session in the canvas, from this thread
 *   startUnshown   -> the refusal         a session in a canvas that is in no window
 *   resize W H     -> canvas X Y W H      the canvas made W x H, the frame packed around it
 *   hide | show    -> canvas hidden|shown
 *   remove         -> canvas removed      the canvas taken out of the frame
 *   focus          -> focus field         the text field asks for the keyboard
 *   text           -> text TEXT           what was typed into the field
 *   close          -> closed              the session closed
 *   dispose        -> disposed            the frame disposed
 * </pre>
 *
 * A press of the button prints "button pressed"; every report prints as "report COMMAND ARGS ID"
 * the moment it arrives, and so does "canvas-key" for a key the canvas heard. The host ends at
 * the end of its input only when no window and no session keeps it alive.
 */
public final class CanvasHost {
    private static final String TITLE = "canvas host";
    private static final int FIELD_COLUMNS = 20;

    private final HapticDevice device = new HapticDevice(new HapticListener() {
        @Override
        public void addMessage(String command, String args, int ID) {
            HostShell.say("report", command, args, Integer.toString(ID));
        }
    });
    /** Made afresh by each open, on the Swing thread; read by the input's thread after it. */
    private volatile JFrame frame;
    private volatile Canvas canvas;
    private volatile JTextField field;

    private CanvasHost() {}

    public static void main(String[] arguments) throws Exception {
        CanvasHost host = new CanvasHost();
        BufferedReader input =
                new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = input.readLine()) != null; ) {
            String[] fields = line.split(HostShell.FIELD_SEPARATOR, -1);
            try {
                host.run(fields);
            } catch (RuntimeException refused) {
                HostShell.say("refused", fields[0], refused.getClass().getSimpleName(),
                        String.valueOf(refused.getMessage()));
            }
        }
    }

    private void run(String[] fields) throws Exception {
        switch (fields[0]) {
            case "open":
                onSwing(() -> open(size(fields)));
                sayWhere();
                break;
            case "start":
                HostShell.say("started", Boolean.toString(device.start(canvas)));
                break;
            case "startUnshown":
                device.start(new Canvas());
                break;
            case "resize":
                onSwing(() -> {
                    canvas.setPreferredSize(size(fields));
                    frame.pack();
                });
                sayWhere();
                break;
            case "hide":
            case "show":
                onSwing(() -> canvas.setVisible(fields[0].equals("show")));
                HostShell.say("canvas", fields[0].equals("show") ? "shown" : "hidden");
                break;
            case "remove":
                onSwing(() -> {
                    frame.getContentPane().remove(canvas);
                    frame.validate();
                });
                HostShell.say("canvas", "removed");
                break;
            case "focus":
                onSwing(() -> field.requestFocusInWindow());
                HostShell.say("focus", "field");
                break;
            case "text":
                String[] text = new String[1];
                onSwing(() -> text[0] = field.getText());
                HostShell.say("text", text[0]);
                break;
            case "close":
                device.close();
                HostShell.say("closed");
                break;
            case "dispose":
                onSwing(frame::dispose);
                HostShell.say("disposed");
                break;
            default:
                throw new IllegalArgumentException("no such verb");
        }
    }

    private static Dimension size(String[] fields) {
        return new Dimension(Integer.parseInt(fields[1]), Integer.parseInt(fields[2]));
    }

    /** On the Swing thread. */
    private void open(Dimension canvasSize) {
        frame = new JFrame(TITLE);
        canvas = new Canvas();
        field = new JTextField(FIELD_COLUMNS);
        frame.setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
        canvas.setPreferredSize(canvasSize);
        canvas.addKeyListener(new KeyAdapter() {
            @Override
            public void keyPressed(KeyEvent key) {
                HostShell.say("canvas-key", KeyEvent.getKeyText(key.getKeyCode()));
            }
        });
        JButton button = new JButton("Press");
        button.addActionListener((ActionEvent pressed) -> HostShell.say("button", "pressed"));
        frame.add(field, BorderLayout.NORTH);
        frame.add(canvas, BorderLayout.CENTER);
        frame.add(button, BorderLayout.SOUTH);
        frame.pack();
        frame.setVisible(true);
    }

    /** Prints where the canvas is on the screen, once its frame shows it at its size. */
    private void sayWhere() throws Exception {
        Point[] at = new Point[1];
        Dimension[] size = new Dimension[1];
        onSwing(() -> {
            at[0] = canvas.getLocationOnScreen();
            size[0] = canvas.getSize();
        });
        HostShell.say("canvas", Integer.toString(at[0].x), Integer.toString(at[0].y),
                Integer.toString(size[0].width), Integer.toString(size[0].height));
    }

    private interface SwingStep {
        void run() throws Exception;
    }

    private static void onSwing(SwingStep step) throws InterruptedException {
        try {
            SwingUtilities.invokeAndWait(() -> {
                try {
                    step.run();
                } catch (Exception failed) {
                    throw new IllegalStateException(failed);
                }
            });
        } catch (InvocationTargetException failed) {
            Throwable cause = failed.getCause();
            if (cause instanceof RuntimeException) throw (RuntimeException) cause;
            throw new IllegalStateException(cause);
        }
    }
}
