package palpix.hosttest;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticEvent;
import palpix.haptics.Shape;

/**
 * A host written against the typed layer alone, for a test that runs it as a child JVM: it
 * prints every event as "event " and the record, starts a session, waits for the first touch,
 * switches to the square and back to the sphere, closes the session, and returns from main. With
 * {@value #FAIL_ON_TOUCH}, its listener throws on the first touch instead.
 */
public final class TypedHost {
    /** Longest wait for the first touch [s]; a hang guard. */
    private static final long TOUCH_DEADLINE = 60;

    /** The argument that makes the listener throw on the first touch instead. */
    public static final String FAIL_ON_TOUCH = "failOnTouch";

    private TypedHost() {}

    /** A listener that throws on the first touch; main prints the session's stop and returns. */
    private static void failOnTouch() throws InterruptedException {
        CountDownLatch stopped = new CountDownLatch(1);
        HapticDevice device = HapticDevice.withEvents(event -> {
            if (event instanceof HapticEvent.Touch) throw new IllegalStateException("thrown on touch");
            if (event instanceof HapticEvent.Stopped) {
                System.out.println("event " + event);
                stopped.countDown();
            }
        });
        System.out.println("started " + device.start(300, 300));
        if (!stopped.await(TOUCH_DEADLINE, TimeUnit.SECONDS)) System.out.println("no stop");
    }

    public static void main(String[] arguments) throws InterruptedException {
        if (arguments.length > 0 && arguments[0].equals(FAIL_ON_TOUCH)) {
            failOnTouch();
            return;
        }
        CountDownLatch touched = new CountDownLatch(1);
        HapticDevice device = HapticDevice.withEvents(event -> {
            System.out.println("event " + event);
            if (event instanceof HapticEvent.Touch && ((HapticEvent.Touch) event).touching()) {
                touched.countDown();
            }
        });
        boolean started = device.start(300, 300);
        System.out.println("started " + started);
        if (!started) return;
        if (!touched.await(TOUCH_DEADLINE, TimeUnit.SECONDS)) System.out.println("no touch");
        device.change(Shape.SQUARE, 1);
        device.change(Shape.SPHERE, 2);
        device.send("noop", "", 3); // returns once the sphere's change is taken
        device.close();
        System.out.println("closed");
    }
}
