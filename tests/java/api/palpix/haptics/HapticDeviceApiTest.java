package palpix.haptics;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Optional;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The host's side of the contract, without the native library: this test plays the library by
 * taking commands under the device's monitor, as a frame does.
 */
@Timeout(value = 20, unit = TimeUnit.SECONDS)
class HapticDeviceApiTest {
    private static final String PAIR = "\ud83d\ude00"; // one character outside the 16-bit range
    private static final long STATE_POLL = 5; // [ms]

    private final HapticDevice device = new HapticDevice(new HapticListener());

    @ParameterizedTest(name = "the library takes the first command, notify: {0}")
    @ValueSource(booleans = {true, false})
    void sendWaitsUntilThePendingCommandIsTaken(boolean notify) throws Exception {
        device.send("change", "square", 1);
        Thread second = new Thread(() -> sendQuietly("change", "circle", 2));
        second.start();
        awaitWaiting(second);
        synchronized (device) {
            assertPending("square", 1);
            device.messageReady = false; // the frame takes it
            if (notify) device.notify();
        }
        second.join(TimeUnit.SECONDS.toMillis(10));
        assertFalse(second.isAlive(), "send still waits after the command was taken");
        synchronized (device) {
            assertPending("circle", 2);
        }
    }

    @Test
    void shapeChangesBeforeTheFirstStartReplaceThePendingOneWithoutWaiting() throws Exception {
        device.change(Shape.SQUARE, 1);
        device.change(Shape.SPHERE, 2);
        device.change(Shape.SQUARE, 3);
        synchronized (device) {
            assertPending("square", 3);
        }
        assertFalse(device.isRunning());
    }

    @Test
    void aSendBehindACommandNoFrameTakesGivesUpAtItsDeadlineSayingSo() throws Exception {
        device.send("change", "square", 1);
        IllegalStateException late = assertThrows(IllegalStateException.class,
                () -> device.send("change", "circle", 2));
        assertEquals("the device took no command within " + HapticDevice.SEND_DEADLINE_SECONDS
                + " s (a hidden or minimised window takes none); \"change circle\" was not sent",
                late.getMessage());
        synchronized (device) {
            assertPending("square", 1);
        }
    }

    static Stream<Arguments> texts() {
        return Stream.of(
                Arguments.of("31 ASCII bytes", "c".repeat(31), "", null),
                Arguments.of("63 ASCII bytes", "change", "a".repeat(63), null),
                Arguments.of("two-byte characters to 31", "\u00e9".repeat(15) + "c", "", null),
                Arguments.of("three-byte characters to 31", "\u20ac".repeat(10) + "c", "", null),
                Arguments.of("surrogate pairs to 63", "change", PAIR.repeat(10) + "aaa", null),
                Arguments.of("32 ASCII bytes", "c".repeat(32), "", "command takes 32 bytes"),
                Arguments.of("64 ASCII bytes", "change", "a".repeat(64), "args takes 64 bytes"),
                Arguments.of("U+0000 takes two", "\u0000".repeat(16), "", "command takes 32 bytes"),
                Arguments.of("two-byte characters to 32", "\u00e9".repeat(16), "",
                        "command takes 32 bytes"),
                Arguments.of("three-byte characters to 33", "\u20ac".repeat(11), "",
                        "command takes 33 bytes"),
                Arguments.of("a pair takes six", "change", PAIR.repeat(10) + "aaaa",
                        "args takes 64 bytes"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("texts")
    void sendTakesWhatFitsTheLibraryAndRefusesTheRestAtOnce(
            String name, String command, String args, String refusal) throws Exception {
        if (refusal == null) {
            device.send(command, args, 5);
            synchronized (device) {
                assertEquals(command, device.command);
                assertPending(args, 5);
            }
            return;
        }
        device.send("change", "square", 1); // pending: a refused send must not wait for it
        IllegalArgumentException thrown =
                assertThrows(IllegalArgumentException.class, () -> device.send(command, args, 2));
        assertTrue(thrown.getMessage().contains(refusal), thrown.getMessage());
        synchronized (device) {
            assertPending("square", 1);
        }
    }

    @Test
    void nullTextsAreRefusedByName() {
        NullPointerException noCommand =
                assertThrows(NullPointerException.class, () -> device.send(null, "square", 1));
        assertEquals("command must not be null", noCommand.getMessage());
        NullPointerException noArgs =
                assertThrows(NullPointerException.class, () -> device.send("change", null, 1));
        assertEquals("args must not be null", noArgs.getMessage());
        assertFalse(device.messageReady);
        assertThrows(NullPointerException.class, () -> new HapticDevice(null));
    }

    @Test
    void aDeviceThatNeverRanCannotBeDisposedClosesQuietlyAndNeedsAWindowSize() {
        IllegalStateException notStarted =
                assertThrows(IllegalStateException.class, device::dispose);
        assertEquals("the device is not started", notStarted.getMessage());
        device.close(); // no session to end: nothing happens, however often
        device.close();
        assertFalse(device.dispose);
        assertFalse(device.closeRequested);
        IllegalArgumentException noSize =
                assertThrows(IllegalArgumentException.class, () -> device.start(0, 300));
        assertEquals("window size must be positive, not 0 x 300", noSize.getMessage());
    }

    @Test
    void startWithoutTheLibraryOnThePathSaysWhichLibraryAndWhy() {
        assertEquals(Optional.empty(), device.startFailure());
        UnsatisfiedLinkError missing =
                assertThrows(UnsatisfiedLinkError.class, () -> device.start(400, 300));
        assertTrue(missing.getMessage().contains(HapticDevice.LIBRARY_NAME), missing.getMessage());
        assertEquals(Optional.of(StartFailure.LIBRARY_NOT_LOADED), device.startFailure());
    }

    /** Checked while holding the device's monitor. */
    private void assertPending(String args, int id) {
        assertTrue(device.messageReady, "no command pending");
        assertEquals(args, device.args);
        assertEquals(id, device.ID);
    }

    /** Until the thread waits on the device's monitor for the pending command. */
    private static void awaitWaiting(Thread sender) throws InterruptedException {
        while (sender.getState() != Thread.State.TIMED_WAITING) {
            assertTrue(sender.isAlive(), "send returned while a command was pending");
            Thread.sleep(STATE_POLL);
        }
    }

    private void sendQuietly(String command, String args, int id) {
        try {
            device.send(command, args, id);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
