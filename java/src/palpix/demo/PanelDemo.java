package palpix.demo;

import java.awt.GraphicsEnvironment;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.atomic.AtomicInteger;
import javax.swing.SwingUtilities;
import javax.swing.Timer;
import palpix.haptics.HapticDevice;

/**
 * The demo on the desktop: the control panel beside the haptic window. The device thread only
 * queues its reports, the Swing thread takes them from the queue a few dozen times a second, and
 * commands go out on a thread of their own, since {@link HapticDevice#send} waits while an
 * earlier command is pending: neither the device thread nor the Swing thread ever waits on the
 * other.
 */
final class PanelDemo {
    private static final int DRAIN_PERIOD = 20; // [ms]

    private PanelDemo() {}

    static void run(Options options) throws Exception {
        if (GraphicsEnvironment.isHeadless()) {
            System.err.println("palpix-demo: no display for the control panel; --console runs"
                    + " without one");
            System.exit(Demo.FAILURE_STATUS);
        }
        ReportQueue reports = new ReportQueue();
        HapticDevice device = new HapticDevice(reports);
        Demo.start(device);

        CountDownLatch disposeAsked = new CountDownLatch(1);
        ExecutorService commands = Executors.newSingleThreadExecutor(task -> {
            Thread sender = new Thread(task, "palpix-demo-commands");
            sender.setDaemon(true);
            return sender;
        });
        AtomicInteger lastId = new AtomicInteger();
        ControlPanel.Actions actions = new ControlPanel.Actions() {
            @Override
            public void change(String shape) {
                commands.execute(() -> {
                    int id = lastId.incrementAndGet();
                    try {
                        Demo.sendChange(device, shape, id);
                    } catch (InterruptedException ending) {
                        // the process is ending
                    }
                });
            }

            @Override
            public void dispose() {
                disposeAsked.countDown();
            }
        };
        SwingUtilities.invokeAndWait(() -> {
            ControlPanel panel = new ControlPanel(actions);
            new Timer(DRAIN_PERIOD, tick -> reports.drainTo(panel::show)).start();
            panel.setVisible(true);
        });
        System.out.println("palpix-demo: control panel open");
        Demo.awaitAtMost(disposeAsked, options.duration);
        Demo.disposeAndWait(device);
    }
}
