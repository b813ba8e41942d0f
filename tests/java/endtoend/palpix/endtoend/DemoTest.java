package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.TestSettings;

/** The demo through its launcher, as a user runs it. */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class DemoTest {
    /** Enter before the first frame would end the demo before "window.display". */
    private static final String FIRST_FRAME = "report window.display  0";

    static Stream<Arguments> runs() {
        return Stream.of(
                // Long enough for one shape switch and one stroke of the built-in path.
                Arguments.of("ends on its timer", "5", false, 0,
                        List.of(FIRST_FRAME, "palpix-demo: sent change square 1",
                                "report touch yes ", "report position ", "report touch no ",
                                "report stop  0"),
                        List.of("Haptic device disposed")),
                Arguments.of("ends on Enter", "60", true, 0,
                        List.of(FIRST_FRAME, "report stop  0"),
                        List.of("Haptic device disposed")),
                Arguments.of("refuses a bad duration", "soon", false, 2, List.of(),
                        List.of("palpix-demo: SECONDS must be a positive number, not \"soon\"")));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("runs")
    void demo(String name, String seconds, boolean pressEnter, int status,
            List<String> stdoutStarts, List<String> stderrLines) throws Exception {
        try (ChildProcess demo = ChildProcess.run(
                List.of(TestSettings.demoLauncher().toString(), seconds), Map.of())) {
            if (pressEnter) {
                demo.awaitLine(FIRST_FRAME::equals, "the first frame");
                demo.tell("");
            }
            demo.endInput();
            demo.assertEndedWith(status);
            for (String start : stdoutStarts) {
                assertTrue(demo.stdout().stream().anyMatch(line -> line.startsWith(start)),
                        "a line starting \"" + start + "\"" + demo.transcript());
            }
            for (String line : stderrLines) {
                assertTrue(demo.stderr().contains(line), "\"" + line + "\"" + demo.transcript());
            }
        }
    }
}
