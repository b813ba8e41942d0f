package palpix.demo;

import java.io.IOException;
import java.io.InputStream;
import java.util.concurrent.CountDownLatch;

/**
 * Watches standard input on a daemon thread and counts {@code pressed} down at the first line
 * end; any other key runs {@code otherKey}, where one is given. A closed or absent input (end of
 * file, or an error) is not a key press: only the timer ends the demo then.
 */
final class EnterKey {
    private static final int LINE_END = '\n';
    private static final int CARRIAGE_RETURN = '\r';

    private EnterKey() {}

    static void watch(InputStream input, CountDownLatch pressed) {
        watch(input, pressed, null);
    }

    static void watch(InputStream input, CountDownLatch pressed, Runnable otherKey) {
        Thread watcher = new Thread(() -> {
            try {
                int c;
                while ((c = input.read()) != -1) {
                    if (c == LINE_END) {
                        pressed.countDown();
                        return;
                    }
                    if (otherKey != null && c != CARRIAGE_RETURN) otherKey.run();
                }
            } catch (IOException absent) {
                // No usable input: the timer alone ends the demo.
            }
        }, "palpix-demo-enter");
        watcher.setDaemon(true);
        watcher.start();
    }
}
