package palpix.demo;

import java.awt.GraphicsEnvironment;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import javax.swing.SwingUtilities;
import javax.swing.Timer;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticEvent;
import palpix.haptics.Shape;

/**
 * The demo on the desktop: one window, the workspace in its canvas beside the controls. The
 * device thread only
 * queues its events, the Swing thread takes them from the queue a few dozen times a second, and
 * whatever waits on the device (commands, close, start) runs on a thread of its own, one task
 * after another: neither the device thread nor the Swing thread ever waits on the other.
 *
 * <p>Close ends the session and the panel offers Start again; closing the panel (or SECONDS)
 * closes the session and ends the demo: {@code main} returns and the JVM ends by itself.
 */
final class PanelDemo {
    private static final int DRAIN_PERIOD = 20; // [ms]
    /** How long the first session may take to show its first frame before the demo goes on. */
    private static final long FIRST_FRAME_DEADLINE = 10; // [s]

    private final ReportQueue reports = new ReportQueue();
    private final CountDownLatch firstFrame = new CountDownLatch(1);
    private final CountDownLatch quit = new CountDownLatch(1);
    private final HapticDevice device = HapticDevice.withEvents(this::heard);
    /** Runs every task that waits on the device, in order; its one thread's. */
    private final ExecutorService tasks = Executors.newSingleThreadExecutor(task -> {
        Thread worker = new Thread(task, "palpix-demo-tasks");
        worker.setDaemon(true);
        return worker;
    });
    /** The tasks thread's: the id of the last shape command. */
    private int lastId;
    /** Set once on the Swing thread, before the panel shows; read after that, on any thread. */
    private ControlPanel panel;
    /** The Swing thread's: hands the queued events to the panel. */
    private Timer drain;

    private PanelDemo() {}

    static void run(Options options) throws Exception {
        if (GraphicsEnvironment.isHeadless()) {
            System.err.println("palpix-demo: no display for the control panel; --console runs"
                    + " without one");
            System.exit(Demo.FAILURE_STATUS);
        }
        new PanelDemo().runUntilQuit(options.duration);
    }

    private void runUntilQuit(long duration) throws Exception {
        SwingUtilities.invokeAndWait(this::open);
        Demo.startIn(device, panel.workspace());
        firstFrame.await(FIRST_FRAME_DEADLINE, TimeUnit.SECONDS);
        System.out.println("palpix-demo: control panel open");
        Demo.awaitAtMost(quit, duration);
        runTask(this::closeSession).get();
        SwingUtilities.invokeAndWait(() -> {
            drain.stop();
            panel.dispose();
        });
        tasks.shutdown();
    }

    /** On the Swing thread: the window, shown, its workspace ready for a session. */
    private void open() {
        panel = new ControlPanel(new ControlPanel.Actions() {
            @Override
            public void change(Shape shape) {
                runTask(() -> sendChange(shape));
            }

            @Override
            public void close() {
                runTask(PanelDemo.this::closeSession);
            }

            @Override
            public void startAgain() {
                runTask(PanelDemo.this::startAgain);
            }

            @Override
            public void quit() {
                PanelDemo.this.quit.countDown();
            }
        }, Demo.WINDOW_WIDTH, Demo.WINDOW_HEIGHT);
        drain = new Timer(DRAIN_PERIOD, tick -> reports.drainTo(this::show));
        drain.start();
        panel.setVisible(true);
    }

    /** On the device thread: queues the event. */
    private void heard(HapticEvent event) {
        reports.onEvent(event);
        if (event instanceof HapticEvent.WindowShown) firstFrame.countDown();
    }

    /** On the Swing thread. */
    private void show(HapticEvent event) {
        panel.show(event);
        if (event instanceof HapticEvent.Stopped) {
            String cause = ((HapticEvent.Stopped) event).cause().word(); // null: a newer word
            System.out.println(
                    "palpix-demo: session ended: " + (cause == null ? "unknown" : cause));
        }
    }

    private void sendChange(Shape shape) throws InterruptedException {
        Demo.sendChange(device, shape, ++lastId);
    }

    private void closeSession() {
        System.out.println("palpix-demo: closing");
        device.close();
    }

    private void startAgain() {
        boolean started = startRefusedAsFailed();
        System.out.println("palpix-demo: " + (started ? "started again" : "did not start"));
        SwingUtilities.invokeLater(() -> {
            if (started) {
                panel.showStarted();
            } else {
                panel.showStartFailed();
            }
        });
    }

    /** A start; one refused counts as failed, so that Start again stays offered. */
    private boolean startRefusedAsFailed() {
        try {
            return device.start(panel.workspace());
        } catch (IllegalStateException refused) {
            // The ended session's thread may still be on its way out.
            System.err.println("palpix-demo: " + refused.getMessage());
            return false;
        }
    }

    /** A task that waits on the device; a refusal is said on standard error, not thrown. */
    private interface Task {
        void run() throws Exception;
    }

    private Future<?> runTask(Task task) {
        return tasks.submit(() -> {
            try {
                task.run();
            } catch (InterruptedException ending) {
                Thread.currentThread().interrupt();
            } catch (Exception refused) {
                System.err.println("palpix-demo: " + refused);
            }
        });
    }
}
