package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.opentest4j.AssertionFailedError;
import palpix.hosttest.ChildProcess;

/**
 * A child's -Xcheck:jni report fails its test unless its stack starts in a native method of the
 * JDK's own modules, even with another thread's line between the report and its stack.
 */
class JniReportTest {
    private static final String WARNING = "WARNING in native method: JNI call made without"
            + " checking exceptions when required to from CallIntMethod";

    static Stream<Arguments> outputs() {
        return Stream.of(
                Arguments.of("in the library", true, List.of(WARNING,
                        "\tat palpix.haptics.HapticDevice.init(Native Method)",
                        "\tat palpix.haptics.HapticDevice.lambda$start$0(HapticDevice.java:99)")),
                Arguments.of("in a module of the host", true, List.of(WARNING,
                        "\tat app.Native.call(app@1.0/Native Method)")),
                Arguments.of("with no stack", true, List.of("FATAL ERROR in native method: x")),
                Arguments.of("in the JDK's font code", false, List.of(WARNING,
                        "palpix-demo: disposing",
                        "\tat sun.font.FreetypeFontScaler.initNativeScaler("
                                + "java.desktop@17.0.15/Native Method)",
                        "\tat sun.font.FreetypeFontScaler.<init>("
                                + "java.desktop@17.0.15/FreetypeFontScaler.java:67)")));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("outputs")
    void reportFailsUnlessTheJdksOwn(String name, boolean fails, List<String> lines)
            throws Exception {
        try (ChildProcess child = ChildProcess.run(
                List.of("printf", "%s\\n", String.join("\n", lines)), Map.of())) {
            child.awaitExit();
            if (fails) {
                assertThrows(AssertionFailedError.class, child::assertNoJniCheckReport);
            } else {
                child.assertNoJniCheckReport();
            }
        }
    }
}
