package palpix.hosttest;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import javax.swing.SwingUtilities;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticEvent;

/**
 * A Swing host that takes its events on the event dispatch thread, which it holds up, for a test
 * that runs it as a child JVM with a stylus path of strokes over the sphere. It prints
 * every event as "event RECORD edt=true|false" as it comes, and for each stroke's contact "contact
 * N positions P seconds S" when the contact ends. In the first contact the EDT is free; in the
 * second it is busy, running tasks of {@value #BUSY_TASK} ms back to back; in the third the
 * listener holds it for {@value #HOLD} ms from the touch on, past the contact's end, and prints
 * "held" as it lets it go. Then it closes the session and prints "closed".
 */
public final class EdtHost {
    private static final long BUSY_TASK = 40; // [ms]
    private static final long HOLD = 4500; // [ms] longer than the contact
    private static final int CONTACTS = 3;
    private static final long CONTACTS_DEADLINE = 60; // [s] a hang guard

    /** The contact under way, counted on the EDT only. */
    private static int contact;
    private static int positions;
    private static long touchedAt; // [ns]
    private static boolean busy;

    private EdtHost() {}

    public static void main(String[] arguments) throws InterruptedException {
        CountDownLatch contactsDone = new CountDownLatch(1);
        HapticDevice device = HapticDevice.withEvents(SwingUtilities::invokeLater, event -> {
            System.out.println("event " + event + " edt=" + SwingUtilities.isEventDispatchThread());
            if (event instanceof HapticEvent.Position) positions++;
            if (!(event instanceof HapticEvent.Touch)) return;
            if (((HapticEvent.Touch) event).touching()) {
                touched();
            } else {
                untouched();
                if (contact == CONTACTS) contactsDone.countDown();
            }
        });
        boolean started = device.start(300, 300);
        System.out.println("started " + started);
        if (!started) return;
        if (!contactsDone.await(CONTACTS_DEADLINE, TimeUnit.SECONDS)) {
            System.out.println("not every contact came");
        }
        device.close();
        System.out.println("closed");
    }

    private static void touched() {
        contact++;
        positions = 0;
        touchedAt = System.nanoTime();
        if (contact == 2) {
            busy = true;
            SwingUtilities.invokeLater(EdtHost::busyTask);
        }
        if (contact == 3) {
            sleep(HOLD);
            System.out.println("held");
        }
    }

    private static void untouched() {
        busy = false;
        double seconds = (System.nanoTime() - touchedAt) / 1e9;
        System.out.println("contact " + contact + " positions " + positions + " seconds " + seconds);
    }

    /** Keeps the EDT busy, one task after another, while the second contact lasts. */
    private static void busyTask() {
        if (!busy) return;
        sleep(BUSY_TASK);
        SwingUtilities.invokeLater(EdtHost::busyTask);
    }

    private static void sleep(long millis) {
        try {
            Thread.sleep(millis);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
