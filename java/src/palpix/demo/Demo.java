package palpix.demo;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;

/**
 * The workspace with the simulated device on its built-in stylus path: prints every report,
 * switches between sphere and square every few seconds, and disposes after the given number of
 * seconds or when Enter is pressed. The process then ends with status 255, the device's orderly
 * end; the launcher script turns that into 0.
 *
 * <p>Usage: {@code palpix-demo [SECONDS]}, SECONDS a positive number, default 20.
 */
public final class Demo {
    private static final double DEFAULT_DURATION = 20; // [s]
    private static final long SWITCH_PERIOD = 4000; // [ms]
    /** How long the device may take to end the process after dispose [ms]. */
    private static final long END_GRACE = 5000;
    private static final int WINDOW_WIDTH = 500; // [pixels]
    private static final int WINDOW_HEIGHT = 500; // [pixels]
    private static final int USAGE_STATUS = 2;
    private static final int FAILURE_STATUS = 1;

    private Demo() {}

    public static void main(String[] args) throws InterruptedException {
        long duration = durationOf(args); // [ms]
        HapticDevice device = new HapticDevice(new ReportPrinter());
        if (!device.start(WINDOW_WIDTH, WINDOW_HEIGHT)) {
            System.err.println("palpix-demo: the haptic device did not start");
            System.exit(FAILURE_STATUS);
        }
        CountDownLatch enter = new CountDownLatch(1);
        EnterKey.watch(System.in, enter);
        System.out.println("palpix-demo: running for " + duration / 1000.0
                + " s; press Enter to end sooner");
        switchShapesUntil(device, System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(duration),
                enter);
        System.out.println("palpix-demo: disposing");
        device.dispose();
        Thread.sleep(END_GRACE);
        System.err.println("palpix-demo: the device did not end the process after dispose");
        System.exit(FAILURE_STATUS);
    }

    /** Alternates square and sphere until the deadline [System.nanoTime()] or Enter. */
    private static void switchShapesUntil(HapticDevice device, long deadline,
            CountDownLatch enter) throws InterruptedException {
        boolean square = false;
        int id = 0;
        while (true) {
            long left = TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime()); // [ms]
            long pause = Math.min(left, SWITCH_PERIOD); // [ms]
            boolean pressed = pause > 0 && enter.await(pause, TimeUnit.MILLISECONDS);
            if (pressed || pause == left) return;
            square = !square;
            String shape = square ? "square" : "circle";
            device.send("change", shape, ++id);
            System.out.println("palpix-demo: sent change " + shape + " " + id);
        }
    }

    /** The run time [ms] from the command line; ends the process on a bad argument. */
    private static long durationOf(String[] args) {
        if (args.length > 1) usage("too many arguments");
        if (args.length == 0) return Math.round(DEFAULT_DURATION * 1000);
        try {
            double seconds = Double.parseDouble(args[0]);
            if (seconds > 0 && seconds * 1000 < Long.MAX_VALUE) return Math.round(seconds * 1000);
        } catch (NumberFormatException notANumber) {
            // Reported below.
        }
        usage("SECONDS must be a positive number, not \"" + args[0] + "\"");
        return 0;
    }

    private static void usage(String problem) {
        System.err.println("palpix-demo: " + problem);
        System.err.println("usage: palpix-demo [SECONDS]   (default "
                + (long) DEFAULT_DURATION + ")");
        System.exit(USAGE_STATUS);
    }
}
