package palpix.demo;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticEvent;
import palpix.haptics.Shape;
import palpix.haptics.StopCause;

/**
 * The demo in a terminal: prints every report (each contact's positions summed up in one
 * line), switches between sphere and square every few seconds, and closes the session after
 * the given time, when Enter is pressed or when the session ends by itself (the window closed);
 * then {@code main} returns. With the pointer stylus the user strokes the shape: no timer then
 * (unless SECONDS is given), and any other key switches the shape.
 */
final class ConsoleDemo {
    private static final long DEFAULT_DURATION = 20000; // [ms]
    private static final long SWITCH_PERIOD = 4000; // [ms]

    private ConsoleDemo() {}

    static void run(Options options) throws InterruptedException {
        CountDownLatch done = new CountDownLatch(1);
        AtomicReference<StopCause> ended = new AtomicReference<>();
        HapticDevice device = new HapticDevice(new ReportPrinter(event -> {
            if (event instanceof HapticEvent.Stopped) {
                ended.set(((HapticEvent.Stopped) event).cause());
                done.countDown();
            }
        }));
        Demo.start(device);
        if (options.pointer) {
            ShapeSwitch shapes = new ShapeSwitch(device);
            EnterKey.watch(System.in, done, () -> {
                try {
                    shapes.next();
                } catch (InterruptedException | IllegalStateException ending) {
                    // the session is ending
                }
            });
            System.out.println("palpix-demo: any key switches the shape; Enter ends");
            Demo.awaitAtMost(done, options.duration);
        } else {
            long duration = options.duration > 0 ? options.duration : DEFAULT_DURATION; // [ms]
            EnterKey.watch(System.in, done);
            System.out.println("palpix-demo: running for " + duration / 1000.0
                    + " s; press Enter to end sooner");
            switchShapesUntil(device,
                    System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(duration), done);
        }
        System.out.println("palpix-demo: closing");
        device.close();
        Demo.endAfter(ended.get());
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
            Demo.sendChange(device, square ? Shape.SQUARE : Shape.SPHERE, ++id);
        }
    }

    /** Alternates square and sphere until the deadline [System.nanoTime()] or done. */
    private static void switchShapesUntil(HapticDevice device, long deadline,
            CountDownLatch done) throws InterruptedException {
        ShapeSwitch shapes = new ShapeSwitch(device);
        while (true) {
            long left = TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime()); // [ms]
            long pause = Math.min(left, SWITCH_PERIOD); // [ms]
            boolean ended = pause > 0 && done.await(pause, TimeUnit.MILLISECONDS);
            if (ended || pause == left) return;
            try {
                shapes.next();
            } catch (IllegalStateException sessionOver) {
                return; // the session ended meanwhile; its stop is on its way
            }
        }
    }
}
