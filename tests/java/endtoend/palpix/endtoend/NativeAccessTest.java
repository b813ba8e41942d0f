package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.HostShell;
import palpix.hosttest.TestSettings;

/**
 * The host jar loads the library, a restricted method since JDK 22: each way the README tells
 * a host to launch gives it native access without a warning, on any JDK, and needs nothing
 * else (the jar brings the library); without it, JDK 24 and newer warn. The device is absent,
 * so the library loads and returns at once.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class NativeAccessTest {
    private static final Map<String, String> NO_DEVICE = Map.of("PALPIX_SIM_DEVICE", "absent");
    private static final int FIRST_WARNING_FEATURE = 24; // JDK release that began to warn
    private static final String SUPPORT_MODULE = "palpix.host.test.support";
    private static final int DEMO_DID_NOT_START = 1;

    static Stream<Arguments> launches() {
        String shell = HostShell.class.getName();
        return Stream.of(
                Arguments.of("class path", List.of(ChildProcess.CLASS_PATH_NATIVE_ACCESS,
                        "-cp", TestSettings.hostClassPath(), shell)),
                // The host jar is the automatic module palpix.haptics.
                Arguments.of("module path", List.of("--enable-native-access=palpix.haptics",
                        "-p", TestSettings.hostClassPath(), "-m", SUPPORT_MODULE + "/" + shell)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("launches")
    void hostStartsWithoutWarning(String name, List<String> launch) throws Exception {
        List<String> command =
                new ArrayList<>(List.of(TestSettings.javaExecutable(), "-Xcheck:jni"));
        if (!TestSettings.jarCarriesLibraries()) {
            command.add("-Dpalpix.library.path=" + TestSettings.libraryDir());
        }
        command.addAll(launch);
        Map<String, String> environment = Map.of("PALPIX_SIM_DEVICE", "absent",
                "XDG_CACHE_HOME", TestSettings.workDir().resolve("cache-native-access").toString());
        try (ChildProcess host = ChildProcess.run(command, environment)) {
            host.tell("start", "64", "64");
            host.awaitLine(line -> line.startsWith("started"), "start's outcome");
            host.endInput();
            host.assertEndedWith(0);
            assertEquals(List.of(), host.stderr(), "no warning at all" + host.transcript());
        }
    }

    @Test
    void executableJarDeclaresNativeAccess() throws Exception {
        try (ChildProcess demo = ChildProcess.run(List.of(TestSettings.javaExecutable(),
                "-Xcheck:jni", "-Djava.library.path=" + TestSettings.libraryDir(),
                "-jar", TestSettings.demoJar(), "--console", "1"), NO_DEVICE)) {
            demo.endInput();
            demo.assertEndedWith(DEMO_DID_NOT_START);
            assertEquals(List.of("palpix-demo: the haptic device did not start"), demo.stderr(),
                    demo.transcript());
        }
    }

    /** The check above is not blind: the same host without native access. */
    @Test
    void withoutNativeAccessNewerJdksWarn() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(
                List.of("-cp", TestSettings.hostClassPath(), HostShell.class.getName()),
                NO_DEVICE)) {
            host.tell("start", "64", "64");
            host.awaitLine(line -> line.startsWith("started"), "start's outcome");
            host.endInput();
            assertEquals(0, host.awaitExit(), host.transcript());
            boolean warned = host.stderr().stream()
                    .anyMatch(line -> line.startsWith(ChildProcess.RESTRICTED_METHOD_WARNING));
            assertEquals(Runtime.version().feature() >= FIRST_WARNING_FEATURE, warned,
                    "warned on JDK " + Runtime.version() + host.transcript());
        }
    }
}
