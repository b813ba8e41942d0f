package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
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
    private static final String HOST_MODULE = "palpix.haptics";
    private static final String NATIVE_ACCESS = "--enable-native-access=";
    private static final String ALL_UNNAMED = "ALL-UNNAMED";
    private static final int FIRST_DENYING_FEATURE = 24; // --illegal-native-access=deny
    private static final String DENY_NATIVE_ACCESS = "--illegal-native-access=deny";
    private static final String UNCAUGHT_IN_START = "Exception in thread \"shell-start\" ";
    private static final long ERROR_LOOK_INTERVAL = 50; // [ms]
    private static final int DEMO_DID_NOT_START = 1;

    static Stream<Arguments> launches() {
        String shell = HostShell.class.getName();
        return Stream.of(
                Arguments.of("class path", ALL_UNNAMED,
                        List.of("-cp", TestSettings.hostClassPath(), shell)),
                // The host jar is the module palpix.haptics; the shell's jar, an automatic
                // module, requires nothing, so the module is added by name.
                Arguments.of("module path", HOST_MODULE, List.of("-p", TestSettings.hostClassPath(),
                        "--add-modules", HOST_MODULE, "-m", SUPPORT_MODULE + "/" + shell)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("launches")
    void hostStartsWithoutWarning(String name, String granted, List<String> launch)
            throws Exception {
        try (ChildProcess host = ChildProcess.run(
                command(List.of(NATIVE_ACCESS + granted), launch), environment("native-access"))) {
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

    /** Denied native access is a failed start that names the option which grants it. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("launches")
    void deniedNativeAccessNamesTheOptionToAdd(String name, String granted, List<String> launch)
            throws Exception {
        assumeTrue(Runtime.version().feature() >= FIRST_DENYING_FEATURE,
                "JDK " + FIRST_DENYING_FEATURE + " and newer can deny native access");
        try (ChildProcess host = ChildProcess.run(
                command(List.of(DENY_NATIVE_ACCESS), launch), environment("denied"))) {
            // From a thread of its own: the error ends that thread, and the shell goes on.
            host.tell("startInBackground", "64", "64");
            String error = awaitErrorLine(host, line -> line.startsWith(UNCAUGHT_IN_START));
            assertTrue(error.startsWith(UNCAUGHT_IN_START + "java.lang.UnsatisfiedLinkError: palpix:"
                    + " cannot load its native library libpalpix_haptics.so: the JVM denies native"
                    + " access to "), host.transcript());
            assertTrue(error.endsWith("; run java with " + NATIVE_ACCESS + granted),
                    host.transcript());
            host.tell("startFailure");
            assertEquals("startFailure\tLIBRARY_NOT_LOADED",
                    host.awaitLine(line -> line.startsWith("startFailure"), "the failure"));
            host.endInput();
            host.assertEndedWith(0);
        }
    }

    /** java under -Xcheck:jni with the options, the library when the jar has none, the launch. */
    private static List<String> command(List<String> options, List<String> launch) {
        List<String> command =
                new ArrayList<>(List.of(TestSettings.javaExecutable(), "-Xcheck:jni"));
        command.addAll(options);
        if (!TestSettings.jarCarriesLibraries()) {
            command.add("-Dpalpix.library.path=" + TestSettings.libraryDir());
        }
        command.addAll(launch);
        return command;
    }

    private static Map<String, String> environment(String cache) {
        return Map.of("PALPIX_SIM_DEVICE", "absent",
                "XDG_CACHE_HOME", TestSettings.workDir().resolve("cache-" + cache).toString());
    }

    /** The first standard error line that matches, waited for at most the child's deadline. */
    private static String awaitErrorLine(ChildProcess child, Predicate<String> wanted)
            throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
        while (System.nanoTime() < deadline) {
            Optional<String> line = child.stderr().stream().filter(wanted).findFirst();
            if (line.isPresent()) return line.get();
            Thread.sleep(ERROR_LOOK_INTERVAL);
        }
        return fail("no such line on standard error" + child.transcript());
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
