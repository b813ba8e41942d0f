package palpix.demo;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;

/**
 * The demo in a terminal: prints every report, switches between sphere and square every few
 * seconds, and disposes after the given time or when Enter is pressed. With the pointer stylus
 * the user strokes the shape: no timer then (unless SECONDS is given), and any other key
 * switches the shape.
 */
final class ConsoleDemo {
    private static final long DEFAULT_DURATION = 20000; // [ms]
    private static final long SWITCH_PERIOD = 4000; // [ms]

    private ConsoleDemo() {}

    static void run(Options options) throws InterruptedException {
        HapticDevice device = new HapticDevice(new ReportPrinter());
        Demo.start(device);
        CountDownLatch enter = new CountDownLatch(1);
        if (options.pointer) {
            ShapeSwitch shapes = new ShapeSwitch(device);
            EnterKey.watch(System.in, enter, () -> {
                try {
                    shapes.next();
                } catch (InterruptedException ending) {
                    Thread.currentThread().interrupt(); // the process is ending
                }
            });
            System.out.println("palpix-demo: any key switches the shape; Enter ends");
            Demo.awaitAtMost(enter, options.duration);
        } else {
            long duration = options.duration > 0 ? options.duration : DEFAULT_DURATION; // [ms]
            EnterKey.watch(System.in, enter);
            System.out.println("palpix-demo: running for " + duration / 1000.0
                    + " s; press Enter to end sooner");
            switchShapesUntil(device,
                    System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(duration), enter);
        }
        Demo.disposeAndWait(device);
    }

    /** Square, sphere, square, ...: one "change" a call, all from one thread. */
    private static final class ShapeSwitch {
        private final HapticDevice device;
        private boolean square; // the calling thread's
        private int id; // the calling thread's

        ShapeSwitch(HapticDevice device) {
            this.device = device;
        }

        void next() throws InterruptedException {
            square = !square;
            String shape = square ? "square" : "circle";
            Demo.sendChange(device, shape, ++id);
        }
    }

    /** Alternates square and sphere until the deadline [System.nanoTime()] or Enter. */
    private static void switchShapesUntil(HapticDevice device, long deadline,
            CountDownLatch enter) throws InterruptedException {
        ShapeSwitch shapes = new ShapeSwitch(device);
        while (true) {
            long left = TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime()); // [ms]
            long pause = Math.min(left, SWITCH_PERIOD); // [ms]
            boolean pressed = pause > 0 && enter.await(pause, TimeUnit.MILLISECONDS);
            if (pressed || pause == left) return;
            shapes.next();
        }
    }
}
