package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.HashMap;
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

/**
 * The demo through its launcher, as a script runs it: in the console, and the panel on its
 * timer. Each ends by closing its session and returning from main: status 0, and the demo's
 * shutdown hook speaks last.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class DemoTest {
    /** Enter before the first frame would end the demo before "window.display". */
    private static final String FIRST_FRAME = "report window.display ";
    /**
     * 40 ms of the built-in path a frame: its 4 s stroke takes 100 frames, which even a loaded
     * machine draws within the run.
     */
    private static final Map<String, String> FAST_STROKES = Map.of("PALPIX_SIM_CLOCK", "frame:40");

    private static final String CLOSED = "report stop closed 0";
    private static final String ENDED = "palpix-demo: ended";
    private static final String CHECK_JNI = "--check-jni";
    private static final String USAGE = "usage: palpix-demo [--console] [--pointer]"
            + " [--record FILE] [--plot FILE.png] [--check-jni] [SECONDS]";

    static Stream<Arguments> runs() {
        return Stream.of(
                Arguments.of("ends on its timer", List.of(CHECK_JNI, "--console", "8"),
                        FAST_STROKES, false, 0,
                        List.of(FIRST_FRAME, "palpix-demo: sent change square 1",
                                "report touch yes ", "palpix-demo: contact of ", "report touch no ",
                                "palpix-demo: closing", CLOSED, ENDED),
                        List.of()),
                Arguments.of("runs in the console without a display", List.of(CHECK_JNI, "3"),
                        Map.of("DISPLAY", "", "PALPIX_SIM_CLOCK", "frame:40"), false, 0,
                        List.of("palpix-demo: no DISPLAY for the control panel: the console"
                                + " demo, on a virtual display", FIRST_FRAME, CLOSED, ENDED),
                        List.of()),
                Arguments.of("ends on Enter", List.of("60", CHECK_JNI, "--console"), Map.of(),
                        true, 0, List.of(FIRST_FRAME, CLOSED, ENDED), List.of()),
                // Without --check-jni the JDK's own font code has nothing to say either.
                Arguments.of("the panel, quiet by default, ends on its timer", List.of("2"),
                        Map.of(), false, 0,
                        List.of("palpix-demo: control panel open", "palpix-demo: closing",
                                ENDED),
                        List.of()),
                Arguments.of("refuses a bad duration", List.of("--console", "soon"), Map.of(),
                        false, 2, List.of(),
                        List.of("palpix-demo: SECONDS must be a positive number, not \"soon\"",
                                USAGE)),
                Arguments.of("refuses an unknown option", List.of("--consol"), Map.of(), false, 2,
                        List.of(), List.of("palpix-demo: no such option \"--consol\"", USAGE)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("runs")
    void demo(String name, List<String> args, Map<String, String> environment, boolean pressEnter,
            int status, List<String> stdoutStarts, List<String> stderr) throws Exception {
        List<String> command = new ArrayList<>(List.of(TestSettings.demoLauncher().toString()));
        command.addAll(args);
        Map<String, String> settings = new HashMap<>(environment);
        settings.put("PALPIX_JAVA", TestSettings.javaExecutable());
        try (ChildProcess demo = ChildProcess.run(command, settings)) {
            if (pressEnter) {
                demo.awaitLine(line -> line.startsWith(FIRST_FRAME), "the first frame");
                demo.tell("");
            }
            demo.endInput();
            demo.assertEndedWith(status);
            for (String start : stdoutStarts) {
                assertTrue(demo.stdout().stream().anyMatch(line -> line.startsWith(start)),
                        "a line starting \"" + start + "\"" + demo.transcript());
            }
            assertEquals(stderr, demo.stderr(), demo.transcript());
            List<String> out = demo.stdout();
            if (status == 0) assertEquals(ENDED, out.get(out.size() - 1), demo.transcript());
            // The JVM's signal check under -Xcheck:jni misread its own handlers when the
            // process ended through the C library's exit: the demo's end no longer does.
            assertTrue(out.stream().noneMatch(line -> line.contains("handler modified")),
                    demo.transcript());
            // Positions come every frame of a contact: the console sums each contact up instead.
            assertTrue(out.stream().noneMatch(line -> line.startsWith("report position ")),
                    "no line for each position" + demo.transcript());
            if (!args.contains(CHECK_JNI)) {
                assertTrue(out.stream().noneMatch(line -> line.contains("WARNING")),
                        "a quiet run" + demo.transcript());
            }
        }
    }
}
