package palpix.demo;

import java.util.Arrays;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;

/**
 * The workspace with the simulated device. By default a small Swing control panel opens beside
 * the haptic window; with {@code --console} every report is printed instead, for scripts. Either
 * way the process ends with status 255 after a dispose, the device's orderly end, which the
 * launcher script turns into 0.
 *
 * <p>Usage: {@code palpix-demo [--console] [--pointer] [SECONDS]}, SECONDS a positive number:
 * how long before the demo disposes (in the console by default 20, with the panel or the pointer
 * no limit).
 */
public final class Demo {
    static final int WINDOW_WIDTH = 500; // [pixels]
    static final int WINDOW_HEIGHT = 500; // [pixels]
    static final int FAILURE_STATUS = 1;
    /** How long the device may take to end the process after dispose [ms]. */
    static final long END_GRACE = 5000;
    private static final int USAGE_STATUS = 2;

    private Demo() {}

    public static void main(String[] args) throws Exception {
        Options options = optionsOf(args);
        if (options.pointer) {
            System.out.println("palpix-demo: the mouse holds the stylus: hold the left button"
                    + " over the shape to press in, drag to stroke it, let go to lift");
        }
        if (options.console) {
            ConsoleDemo.run(options);
        } else {
            PanelDemo.run(options);
        }
    }

    /** Starts the device; ends the process when it does not start. */
    static void start(HapticDevice device) {
        if (!device.start(WINDOW_WIDTH, WINDOW_HEIGHT)) {
            System.err.println("palpix-demo: the haptic device did not start");
            System.exit(FAILURE_STATUS);
        }
    }

    /** Waits for {@code done}, at most {@code duration} [ms] when that is positive. */
    static void awaitAtMost(CountDownLatch done, long duration) throws InterruptedException {
        if (duration > 0) {
            done.await(duration, TimeUnit.MILLISECONDS);
        } else {
            done.await();
        }
    }

    /** Sends "change" with the shape and says so. */
    static void sendChange(HapticDevice device, String shape, int id)
            throws InterruptedException {
        device.send("change", shape, id);
        System.out.println("palpix-demo: sent change " + shape + " " + id);
    }

    /** Disposes, and ends the process itself should the device not do so in time. */
    static void disposeAndWait(HapticDevice device) throws InterruptedException {
        System.out.println("palpix-demo: disposing");
        device.dispose();
        Thread.sleep(END_GRACE);
        System.err.println("palpix-demo: the device did not end the process after dispose");
        System.exit(FAILURE_STATUS);
    }

    private static Options optionsOf(String[] args) {
        try {
            return Options.parse(Arrays.asList(args));
        } catch (Options.BadOption bad) {
            System.err.println("palpix-demo: " + bad.getMessage());
            System.err.println(Options.USAGE);
            System.exit(USAGE_STATUS);
            return null;
        }
    }
}
