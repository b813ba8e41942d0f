package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.EdtHost;
import palpix.hosttest.TestSettings;

/**
 * A Swing host's events on its event dispatch thread, given through invokeLater, while that
 * thread is free, busy, and held up past a whole contact: every event comes there, every touch in
 * order, and each contact's last position is the stylus's last place on the shape.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class EdtEventsTest {
    /**
     * Strokes over the sphere [ms, view units]: down onto it left of its middle, across to
     * x 0.3 y 0.1 inside it, and straight up off it, so that the contact's last position is 0.8
     * 0.6 whatever the frames.
     */
    private static final int STROKE_COUNT = 8;
    private static final int FIRST_STROKE = 1000; // [ms]
    private static final int STROKE_PERIOD = 4000; // [ms]
    private static final String STROKES = strokes();
    private static final String LAST_POSITION = "Position[x=0.8, y=0.6, ";
    private static final Pattern CONTACT =
            Pattern.compile("contact (\\d) positions (\\d+) seconds (.+)");
    /** What a held EDT may deliver of a contact after it: the latest, and one taken before. */
    private static final int MOST_HELD_POSITIONS = 2;

    /**
     * More strokes than the host needs, from a second on: a start slowed by a busy machine, whose
     * first surface comes after the stylus went in, misses a stroke but not the test.
     */
    private static String strokes() {
        StringBuilder path = new StringBuilder("0 -0.3 0 0.9\n");
        for (int stroke = 0; stroke < STROKE_COUNT; stroke++) {
            path.append(stroke(FIRST_STROKE + stroke * STROKE_PERIOD));
        }
        return path.toString();
    }

    private static String stroke(int at) {
        return at + " -0.3 0 0.9\n" + (at + 300) + " -0.3 0 0.3\n" + (at + 3300) + " 0.3 0.1 0.3\n"
                + (at + 3600) + " 0.3 0.1 0.9\n";
    }

    @Test
    void everyEventComesOnTheEdtWithTheLatestPositionHoweverLongItIsHeldUp() throws Exception {
        Path path = TestSettings.workDir().resolve("edt-strokes.path");
        Files.writeString(path, STROKES);
        try (ChildProcess host = ChildProcess.hostShell(List.of(
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp", TestSettings.hostClassPath(),
                EdtHost.class.getName()), Map.of("PALPIX_SIM_PATH", path.toString()))) {
            host.assertEndedWith(0);
            List<String> out = host.stdout();
            List<String> events = new ArrayList<>();
            for (String line : out) {
                if (!line.startsWith("event ")) continue;
                assertTrue(line.endsWith(" edt=true"), "off the EDT: " + line);
                events.add(line.substring("event ".length(), line.length() - " edt=true".length()));
            }
            assertTrue(events.get(0).startsWith("WindowShown["), host.transcript());
            assertEquals("Stopped[cause=CLOSED]", events.get(events.size() - 1), host.transcript());

            List<String> touches = new ArrayList<>();
            String beforeUntouch = null;
            for (String event : events) {
                if (event.startsWith("Touch[")) {
                    boolean touching = event.endsWith("touching=true]");
                    touches.add(Boolean.toString(touching));
                    if (!touching) {
                        assertTrue(beforeUntouch != null && beforeUntouch.startsWith(LAST_POSITION),
                                "contact " + touches.size() / 2 + " ends after " + beforeUntouch);
                    }
                }
                beforeUntouch = event;
            }
            // The host closes after its third contact; the next may have begun by then.
            assertTrue(touches.size() >= 6, "three contacts" + host.transcript());
            for (int i = 0; i < touches.size(); i++) {
                assertEquals(Boolean.toString(i % 2 == 0), touches.get(i),
                        "every touch, in order" + host.transcript());
            }

            int heldAt = out.indexOf("held");
            assertTrue(heldAt > 0, host.transcript());
            double[] rates = new double[2];
            for (String line : out) {
                Matcher contact = CONTACT.matcher(line);
                if (!contact.matches()) continue;
                int which = Integer.parseInt(contact.group(1));
                int positions = Integer.parseInt(contact.group(2));
                if (which == 3) {
                    assertTrue(out.indexOf(line) > heldAt, "the hold outlasts the contact");
                    assertTrue(positions >= 1 && positions <= MOST_HELD_POSITIONS, positions
                            + " positions after the hold, no backlog" + host.transcript());
                } else {
                    rates[which - 1] = positions / Double.parseDouble(contact.group(3));
                }
            }
            System.out.printf("positions a second on the EDT in contact: free %.0f, busy with"
                    + " tasks of 40 ms %.0f%n", rates[0], rates[1]);
        }
    }
}
