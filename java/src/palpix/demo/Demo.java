package palpix.demo;

import java.awt.Canvas;
import java.util.Arrays;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;
import palpix.haptics.Shape;
import palpix.haptics.StopCause;

/**
 * The workspace with the simulated device. By default one Swing window opens, the workspace in
 * it beside its controls; with {@code --console} the workspace has a window of its own and the
 * reports are printed instead, for scripts. Either
 * way the demo ends by closing its session and returning from {@code main}: the JVM then ends by
 * itself, status 0, its shutdown hooks run (the demo's own says "palpix-demo: ended"). A session
 * that ended in a failure makes the console demo exit with status 1.
 *
 * <p>Usage: {@code palpix-demo [--console] [--pointer] [SECONDS]}, SECONDS a positive number:
 * how long before the demo ends (in the console by default 20, with the panel or the pointer no
 * limit).
 */
public final class Demo {
    static final int WINDOW_WIDTH = 500; // [pixels]
    static final int WINDOW_HEIGHT = 500; // [pixels]
    static final int FAILURE_STATUS = 1;
    private static final int USAGE_STATUS = 2;
    static final String ENDED = "palpix-demo: ended";

    private Demo() {}

    public static void main(String[] args) throws Exception {
        Options options = optionsOf(args);
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println(ENDED)));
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

    /** Starts the device in a window of its own; ends the process when it does not start. */
    static void start(HapticDevice device) {
        endUnless(device.start(WINDOW_WIDTH, WINDOW_HEIGHT));
    }

    /** Starts the device in the canvas; ends the process when it does not start. */
    static void startIn(HapticDevice device, Canvas workspace) {
        endUnless(device.start(workspace));
    }

    private static void endUnless(boolean started) {
        if (!started) {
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
    static void sendChange(HapticDevice device, Shape shape, int id)
            throws InterruptedException {
        device.change(shape, id);
        System.out.println("palpix-demo: sent change " + shape.word() + " " + id);
    }

    /** Returns after a session that ended well; ends the process, status 1, after a failure. */
    static void endAfter(StopCause cause) {
        if (cause == StopCause.LISTENER_FAILED || cause == StopCause.WINDOW_SYSTEM_FAILED) {
            System.err.println("palpix-demo: the session failed: " + cause);
            System.exit(FAILURE_STATUS);
        }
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
