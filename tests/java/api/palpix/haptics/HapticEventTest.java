package palpix.haptics;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The typed layer: what each raw report becomes, and that no report makes it throw. */
class HapticEventTest {
    static Stream<Arguments> reports() {
        return Stream.of(
                // What the library sends.
                Arguments.of("window.display", "120 80 500 400", 0,
                        new HapticEvent.WindowShown(120, 80, 500, 400)),
                Arguments.of("window.display", "-1 -1 300 300", 0,
                        new HapticEvent.WindowShown(-1, -1, 300, 300)),
                // A host of the raw contract: no area.
                Arguments.of("window.display", "", 0, new HapticEvent.WindowShown(0, 0, 0, 0)),
                Arguments.of("touch", "yes", 3, new HapticEvent.Touch(3, true)),
                Arguments.of("touch", "no", 3, new HapticEvent.Touch(3, false)),
                Arguments.of("position", "0.731250 0.500000", 1,
                        new HapticEvent.Position(0.73125, 0.5, 1)),
                Arguments.of("position", "-0.012500 1.250000", 1,
                        new HapticEvent.Position(-0.0125, 1.25, 1)),
                Arguments.of("touch", "yes", -2, new HapticEvent.Touch(-2, true)),
                // Every cause a stop names, and the empty one of a dispose.
                Arguments.of("stop", "", 0, new HapticEvent.Stopped(StopCause.DISPOSED)),
                Arguments.of("stop", "closed", 0, new HapticEvent.Stopped(StopCause.CLOSED)),
                Arguments.of("stop", "window-closed", 0,
                        new HapticEvent.Stopped(StopCause.WINDOW_CLOSED)),
                Arguments.of("stop", "listener-failed", 0,
                        new HapticEvent.Stopped(StopCause.LISTENER_FAILED)),
                Arguments.of("stop", "window-system-failed", 0,
                        new HapticEvent.Stopped(StopCause.WINDOW_SYSTEM_FAILED)),
                Arguments.of("stop", "start-failed", 0,
                        new HapticEvent.Stopped(StopCause.START_FAILED)),
                // A stop is a stop whatever its word: the session is over.
                Arguments.of("stop", "meteor", 0, new HapticEvent.Stopped(StopCause.UNKNOWN)),
                Arguments.of("stop", "Closed", 0, new HapticEvent.Stopped(StopCause.UNKNOWN)),
                // Anything else that does not fit stays raw.
                Arguments.of("touch", "maybe", 1, raw("touch", "maybe", 1)),
                Arguments.of("touch", "", 1, raw("touch", "", 1)),
                Arguments.of("window.display", "now", 0, raw("window.display", "now", 0)),
                Arguments.of("window.display", "1 2 3", 0, raw("window.display", "1 2 3", 0)),
                Arguments.of("window.display", "1 2 3 4 5", 0,
                        raw("window.display", "1 2 3 4 5", 0)),
                Arguments.of("window.display", "1  2 3 4", 0,
                        raw("window.display", "1  2 3 4", 0)),
                Arguments.of("window.display", "1 2 0 4", 0, raw("window.display", "1 2 0 4", 0)),
                Arguments.of("window.display", "1 2 3 -4", 0,
                        raw("window.display", "1 2 3 -4", 0)),
                Arguments.of("window.display", "1 2 3 4 ", 0,
                        raw("window.display", "1 2 3 4 ", 0)),
                Arguments.of("window.display", "1.5 2 3 4", 0,
                        raw("window.display", "1.5 2 3 4", 0)),
                Arguments.of("window.display", "- 2 3 4", 0, raw("window.display", "- 2 3 4", 0)),
                Arguments.of("window.display", "+1 2 3 4", 0,
                        raw("window.display", "+1 2 3 4", 0)),
                Arguments.of("window.display", "9999999999 2 3 4", 0,
                        raw("window.display", "9999999999 2 3 4", 0)),
                Arguments.of("position", "0.5", 1, raw("position", "0.5", 1)),
                Arguments.of("position", "0.5 0.5 0.5", 1, raw("position", "0.5 0.5 0.5", 1)),
                Arguments.of("position", "0.5  0.5", 1, raw("position", "0.5  0.5", 1)),
                Arguments.of("position", "0.5 ", 1, raw("position", "0.5 ", 1)),
                Arguments.of("position", "x 0.5", 1, raw("position", "x 0.5", 1)),
                Arguments.of("position", "0,5 0,5", 1, raw("position", "0,5 0,5", 1)),
                Arguments.of("position", "NaN 0.5", 1, raw("position", "NaN 0.5", 1)),
                Arguments.of("position", "Infinity 0.5", 1, raw("position", "Infinity 0.5", 1)),
                Arguments.of("position", "0x1p1 0.5", 1, raw("position", "0x1p1 0.5", 1)),
                Arguments.of("position", "1e3 0.5", 1, raw("position", "1e3 0.5", 1)),
                Arguments.of("position", "0.5d 0.5", 1, raw("position", "0.5d 0.5", 1)),
                Arguments.of("position", ". 0.5", 1, raw("position", ". 0.5", 1)),
                Arguments.of("position", "- 0.5", 1, raw("position", "- 0.5", 1)),
                Arguments.of("position", "1.2.3 0.5", 1, raw("position", "1.2.3 0.5", 1)),
                Arguments.of("position", "9".repeat(400) + " 0.5", 1,
                        raw("position", "9".repeat(400) + " 0.5", 1)),
                Arguments.of("change", "circle", 4, raw("change", "circle", 4)),
                Arguments.of("", "", 0, raw("", "", 0)),
                Arguments.of(null, "yes", 0, raw(null, "yes", 0)),
                Arguments.of("touch", null, 0, raw("touch", null, 0)));
    }

    @ParameterizedTest(name = "\"{0}\" \"{1}\" {2}")
    @MethodSource("reports")
    void eachReportBecomesOneEvent(String command, String args, int id, HapticEvent expected) {
        assertEquals(expected, HapticEvent.of(command, args, id));
    }

    @Test
    void theRawListenerHandsEveryReportOnTypedAndInOrder() {
        List<HapticEvent> heard = new ArrayList<>();
        HapticListener raw = HapticEventListener.asHapticListener(heard::add);
        raw.addMessage("window.display", "0 0 300 300", 0);
        raw.addMessage("touch", "yes", 1);
        raw.addMessage("position", "0.5 oops", 1);
        raw.addMessage("stop", "closed", 0);
        assertEquals(List.of(new HapticEvent.WindowShown(0, 0, 300, 300),
                new HapticEvent.Touch(1, true),
                raw("position", "0.5 oops", 1), new HapticEvent.Stopped(StopCause.CLOSED)),
                heard);
    }

    @Test
    void eachShapeSendsTheWordTheLibraryActsOn() throws Exception {
        HapticDevice device = new HapticDevice(new HapticListener());
        for (Shape shape : Shape.values()) {
            device.change(shape, shape.ordinal() + 1);
            synchronized (device) {
                assertEquals(List.of("change", shape == Shape.SPHERE ? "circle" : "square",
                        shape.ordinal() + 1), List.of(device.command, device.args, device.ID));
                device.messageReady = false; // the frame takes it
            }
        }
    }

    private static HapticEvent raw(String command, String args, int id) {
        return new HapticEvent.Unrecognised(command, args, id);
    }
}
