package palpix.demo;

import java.io.IOException;
import java.io.InputStream;
import java.util.concurrent.CountDownLatch;

/**
 * Watches standard input on a daemon thread and counts {@code pressed} down at the first line
 * end; any other printable key runs {@code otherKey}, where one is given (control characters,
 * such as a carriage return or an end of transmission, do not). A closed or absent input (end of
 * file, or an error) is not a key press: only the timer ends the demo then.
 */
final class EnterKey {
    private static final int LINE_END = '\n';
    private static final int FIRST_PRINTABLE = ' ';
    private static final int DELETE = 0x7f;
    /** UTF-8 continuation bytes: the second and later bytes of one key. */
    private static final int FIRST_CONTINUATION = 0x80;
    private static final int LAST_CONTINUATION = 0xbf;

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
                    if (otherKey != null && isKey(c)) otherKey.run();
                }
            } catch (IOException absent) {
                // No usable input: the timer alone ends the demo.
            }
        }, "palpix-demo-enter");
        watcher.setDaemon(true);
        watcher.start();
    }

    /** Whether a byte of input starts a printable key. */
    private static boolean isKey(int c) {
        return c >= FIRST_PRINTABLE && c != DELETE
                && (c < FIRST_CONTINUATION || c > LAST_CONTINUATION);
    }
}
