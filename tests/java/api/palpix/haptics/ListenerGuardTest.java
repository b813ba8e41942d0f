package palpix.haptics;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Optional;
import org.junit.jupiter.api.Test;

/**
 * What the library calls is the device's guard over the application's listener: this test plays
 * the library by calling it, as the device thread would, without the native library.
 */
class ListenerGuardTest {
    private static final IllegalStateException THROWN = new IllegalStateException("boom");

    /** A typed listener that throws on every touch. */
    private final List<HapticEvent> heard = new ArrayList<>();
    private final HapticDevice device = HapticDevice.withEvents(event -> {
        heard.add(event);
        if (event instanceof HapticEvent.Touch) throw THROWN;
    });

    @Test
    void aListenersExceptionGoesToTheHandlerOnceAndTheStopCarriesIt() {
        List<Throwable> handled = new ArrayList<>();
        String errors = withUncaughtHandler((thread, thrown) -> handled.add(thrown), () -> {
            HapticListener library = device.hapticListener;
            library.addMessage("window.display", "", 0);
            library.addMessage("touch", "yes", 1); // throws: caught, never to the library
            library.addMessage("position", "0.5 0.5", 1); // not heard: the session is ending
            library.addMessage("touch", "no", 1);
            library.addMessage("stop", "listener-failed", 0);
        });

        assertEquals(List.of(THROWN), handled);
        assertEquals(List.of(new HapticEvent.WindowShown(0, 0, 0, 0),
                new HapticEvent.Touch(1, true),
                new HapticEvent.Stopped(StopCause.LISTENER_FAILED, Optional.of(THROWN))), heard);
        assertEquals(1, errors.lines().count(), errors);
        assertTrue(errors.startsWith("palpix: the listener palpix.haptics.ListenerGuardTest$$Lambda"),
                errors);
        assertTrue(errors.strip().endsWith(" threw java.lang.IllegalStateException: boom; its"
                + " session ends"), errors);
    }

    @Test
    void aRawListenersExceptionIsCaughtAlikeAndItsStopComesThrough() {
        List<String> reports = new ArrayList<>();
        HapticDevice raw = new HapticDevice(new HapticListener() {
            @Override
            public void addMessage(String command, String args, int ID) {
                reports.add(command + " " + args);
                if (command.equals("window.display")) throw THROWN;
            }
        });
        List<Throwable> handled = new ArrayList<>();
        withUncaughtHandler((thread, thrown) -> handled.add(thrown), () -> {
            raw.hapticListener.addMessage("window.display", "", 0);
            raw.hapticListener.addMessage("touch", "yes", 1);
            raw.hapticListener.addMessage("stop", "listener-failed", 0);
        });
        assertEquals(List.of(THROWN), handled);
        assertEquals(List.of("window.display ", "stop listener-failed"), reports);
    }

    @Test
    void aStopPrintsItsErrorOnlyWhenThereIsOne() {
        assertEquals("Stopped[cause=CLOSED]", new HapticEvent.Stopped(StopCause.CLOSED).toString());
        assertEquals("Stopped[cause=LISTENER_FAILED, error=java.lang.IllegalStateException: boom]",
                new HapticEvent.Stopped(StopCause.LISTENER_FAILED, Optional.of(THROWN))
                        .toString());
        assertEquals(Optional.empty(), new HapticEvent.Stopped(StopCause.CLOSED).error());
        assertThrows(NullPointerException.class,
                () -> new HapticEvent.Stopped(StopCause.CLOSED, null));
        HapticEvent.Stopped stop = (HapticEvent.Stopped) HapticEvent.of("stop", "closed", 0);
        assertSame(StopCause.CLOSED, stop.cause());
    }

    /** Runs {@code reports} with the thread's handler set; returns what reached standard error. */
    private static String withUncaughtHandler(Thread.UncaughtExceptionHandler handler,
            Runnable reports) {
        Thread self = Thread.currentThread();
        Thread.UncaughtExceptionHandler before = self.getUncaughtExceptionHandler();
        PrintStream standardError = System.err;
        ByteArrayOutputStream errors = new ByteArrayOutputStream();
        self.setUncaughtExceptionHandler(handler);
        System.setErr(new PrintStream(errors, true, StandardCharsets.UTF_8));
        try {
            reports.run();
        } finally {
            System.setErr(standardError);
            self.setUncaughtExceptionHandler(before == self.getThreadGroup() ? null : before);
        }
        return errors.toString(StandardCharsets.UTF_8);
    }
}
