package example.feel;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticEvent;

/**
 * One session through the typed API, as an application in a runtime image runs it: says which
 * runtime it runs on, prints every event but the positions, waits for the simulated stylus to
 * touch the sphere, closes the session and returns from main (status 0).
 */
public final class FeelSphere {
    private static final int WINDOW_SIZE = 300; // [pixels]
    /** A hang guard: the built-in stroke touches the sphere within a second [s]. */
    private static final long TOUCH_DEADLINE = 20;
    private static final int NOT_STARTED_STATUS = 1;
    private static final int NO_TOUCH_STATUS = 2;

    private FeelSphere() {}

    public static void main(String[] arguments) throws InterruptedException {
        System.out.println("runtime " + System.getProperty("java.home"));
        CountDownLatch touched = new CountDownLatch(1);
        HapticDevice device = HapticDevice.withEvents(event -> {
            if (event instanceof HapticEvent.Position) return; // every frame of a contact
            System.out.println(event);
            if (event instanceof HapticEvent.Touch && ((HapticEvent.Touch) event).touching()) {
                touched.countDown();
            }
        });
        if (!device.start(WINDOW_SIZE, WINDOW_SIZE)) {
            System.err.println("feel-sphere: no start: " + device.startFailure().orElseThrow());
            System.exit(NOT_STARTED_STATUS);
        }
        boolean felt = touched.await(TOUCH_DEADLINE, TimeUnit.SECONDS);
        device.close();
        if (!felt) {
            System.err.println("feel-sphere: no touch within " + TOUCH_DEADLINE + " s");
            System.exit(NO_TOUCH_STATUS);
        }
    }
}
