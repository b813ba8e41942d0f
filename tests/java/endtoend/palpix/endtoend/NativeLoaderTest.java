package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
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
 * The host jar loads the libraries it carries, with no library path given: extracted into the
 * user's cache, by several JVMs at once, and never from a cache file another user could have
 * put there. The device is absent, so the library loads and the start returns false at once.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class NativeLoaderTest {
    private static final int JVMS_AT_ONCE = 4;
    private static final String JNI_LIBRARY = "libpalpix_haptics.so";
    private static final String DEPENDENCY = "libsimhaptics.so.0";
    private static final String JAR_LIBRARY = "/palpix/haptics/natives/linux-x86_64/" + JNI_LIBRARY;
    private static final String OTHER_USER = "nobody";
    private static final int UNCAUGHT_ERROR_STATUS = 1;
    private static final String CACHE_PROPERTY = "palpix.cache.dir";

    @Test
    void jvmsStartingAtOnceShareAFreshCache() throws Exception {
        Path cache = freshCache("race");
        List<ChildProcess> hosts = new ArrayList<>();
        try {
            for (int i = 0; i < JVMS_AT_ONCE; i++) {
                ChildProcess host = host(cache);
                hosts.add(host);
                host.tell("dispose"); // answered once the JVM runs: refused, not started
            }
            for (ChildProcess host : hosts) {
                host.awaitLine(line -> line.startsWith("refused\tdispose"), "an answer");
            }
            for (ChildProcess host : hosts) host.tell("start", "64", "64");
            for (ChildProcess host : hosts) {
                host.awaitLine(line -> line.equals("started\tfalse"), "start's outcome");
                host.endInput();
                host.assertEndedWith(0);
                assertEquals(List.of(), host.stderr(), host.transcript());
            }
        } finally {
            hosts.forEach(ChildProcess::close);
        }
        Path folder = onlyFolder(cache.resolve("palpix"));
        assertEquals(List.of(JNI_LIBRARY, DEPENDENCY), names(folder), "nothing else left behind");
        for (Path folderOnTheWay : List.of(cache.resolve("palpix"), folder)) {
            assertEquals("rwx------", PosixFilePermissions.toString(
                    Files.getPosixFilePermissions(folderOnTheWay)), folderOnTheWay.toString());
        }
    }

    /** A launch's extra options, given the folder of a library that does not load. */
    interface Options {
        List<String> given(Path broken);
    }

    static Stream<Arguments> places() {
        String library = TestSettings.libraryDir();
        return Stream.of(
                Arguments.of("palpix.library.path, after a folder without it", (Options) broken ->
                        List.of("-Dpalpix.library.path=" + broken.resolve("none") + ":" + library),
                        false),
                Arguments.of("java.library.path", (Options) broken ->
                        List.of("-Djava.library.path=" + library), false),
                Arguments.of("before java.library.path: palpix.library.path", (Options) broken ->
                        List.of("-Dpalpix.library.path=" + library,
                                "-Djava.library.path=" + broken), false),
                Arguments.of("the jar's own, past a library without its dependency",
                        (Options) broken ->
                        List.of("-Djava.library.path=" + broken), true));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("places")
    void theFirstPlaceWithALibraryThatLoadsGivesIt(String name, Options options, boolean extracted)
            throws Exception {
        Path cache = freshCache("places");
        Path broken = Files.createDirectories(cache.resolve("broken"));
        // The jar's library alone, as a user might copy it: its dependency is missing.
        try (InputStream library = NativeLoaderTest.class.getResourceAsStream(JAR_LIBRARY)) {
            Files.copy(library, broken.resolve(JNI_LIBRARY));
        }
        List<String> command = new ArrayList<>(List.of(TestSettings.javaExecutable(),
                "-Xcheck:jni", ChildProcess.CLASS_PATH_NATIVE_ACCESS));
        command.addAll(options.given(broken));
        command.addAll(List.of("-cp", TestSettings.hostClassPath(), HostShell.class.getName()));
        try (ChildProcess host = ChildProcess.run(command, environment(cache))) {
            host.tell("start", "64", "64");
            host.awaitLine(line -> line.equals("started\tfalse"), "start's outcome");
            host.endInput();
            host.assertEndedWith(0);
            assertEquals(List.of(), host.stderr(), host.transcript());
        }
        assertEquals(extracted, Files.exists(cache.resolve("palpix")), "extracted into the cache");
    }

    /** What another user (or a careless one) could have done to a filled cache. */
    interface Planting {
        /** Plants into the cache's hash folder; returns the path whose refusal is expected. */
        Path plant(Path folder) throws IOException;
    }

    static Stream<Arguments> plantings() {
        return Stream.of(
                Arguments.of("the library is another user's", (Planting) folder ->
                        giveAway(folder.resolve(JNI_LIBRARY)), "belongs to nobody, not to root"),
                Arguments.of("its dependency is another user's", (Planting) folder ->
                        giveAway(folder.resolve(DEPENDENCY)), "belongs to nobody, not to root"),
                Arguments.of("the folder is another user's", (Planting) NativeLoaderTest::giveAway,
                        "belongs to nobody, not to root"),
                Arguments.of("others may write the library", (Planting) folder -> {
                    Path library = folder.resolve(JNI_LIBRARY);
                    Files.setPosixFilePermissions(library,
                            PosixFilePermissions.fromString("rwxrw-r-x"));
                    return library;
                }, "may be written by others (rwxrw-r-x)"),
                Arguments.of("a link stands in for the library", (Planting) folder -> {
                    Path library = folder.resolve(JNI_LIBRARY);
                    Files.delete(library);
                    Files.createSymbolicLink(library,
                            Path.of(TestSettings.libraryDir(), JNI_LIBRARY));
                    return library;
                }, "is not a regular file"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("plantings")
    void aPlantedCacheIsRefused(String name, Planting planting, String why) throws Exception {
        assumeTrue(System.getProperty("user.name").equals("root"),
                "only root can give a file to another user");
        Path cache = freshCache("planted");
        try (ChildProcess first = host(cache)) {
            first.tell("start", "64", "64");
            first.awaitLine(line -> line.equals("started\tfalse"), "start's outcome");
            first.endInput();
            first.assertEndedWith(0);
        }
        Path planted = planting.plant(onlyFolder(cache.resolve("palpix")));

        try (ChildProcess second = host(cache)) {
            second.tell("start", "64", "64");
            second.endInput();
            List<String> tried = placesTried(second);
            assertEquals("  palpix.library.path: not set", tried.get(0), second.transcript());
            assertTrue(tried.get(1).startsWith("  the installed layout beside "),
                    second.transcript());
            assertTrue(tried.subList(2, tried.size() - 1).stream()
                    .allMatch(line -> line.startsWith("  java.library.path: ")),
                    second.transcript());
            assertEquals("  the jar's own copy for linux-x86_64: " + planted + " " + why
                    + ": refused", tried.get(tried.size() - 1), second.transcript());
        }
    }

    /** A child's java options and environment, which choose where the cache goes. */
    record Choice(List<String> options, Map<String, String> environment) {}

    /** One way to choose the cache, given a scratch folder. */
    interface Chooser {
        Choice in(Path scratch);
    }

    /** The folders that a choice below may pick, relative to the scratch folder. */
    private static final List<String> CACHE_FOLDERS =
            List.of("chosen", "xdg/palpix", "home/.cache/palpix");

    static Stream<Arguments> cacheChoices() {
        return Stream.of(
                Arguments.of(CACHE_PROPERTY + ", before XDG_CACHE_HOME", (Chooser) scratch ->
                        new Choice(List.of("-D" + CACHE_PROPERTY + "=" + scratch.resolve("chosen")),
                                Map.of("XDG_CACHE_HOME", scratch.resolve("xdg").toString())),
                        "chosen"),
                Arguments.of("XDG_CACHE_HOME, before HOME", (Chooser) scratch ->
                        new Choice(List.of(), Map.of(
                                "XDG_CACHE_HOME", scratch.resolve("xdg").toString(),
                                "HOME", scratch.resolve("home").toString())),
                        "xdg/palpix"),
                // An empty XDG_CACHE_HOME counts as unset.
                Arguments.of("HOME, not the home of the password entry", (Chooser) scratch ->
                        new Choice(List.of(), Map.of("XDG_CACHE_HOME", "",
                                "HOME", scratch.resolve("home").toString())),
                        "home/.cache/palpix"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cacheChoices")
    void theCacheGoesWhereTheSettingsSay(String name, Chooser chooser, String expected)
            throws Exception {
        Path scratch = freshCache("choice");
        Choice choice = chooser.in(scratch);
        try (ChildProcess host = host(choice.options(), choice.environment())) {
            host.tell("start", "64", "64");
            host.awaitLine(line -> line.equals("started\tfalse"), "start's outcome");
            host.endInput();
            host.assertEndedWith(0);
            assertEquals(List.of(), host.stderr(), host.transcript());
        }
        Path cache = scratch.resolve(expected);
        Path folder = onlyFolder(cache);
        assertEquals(List.of(JNI_LIBRARY, DEPENDENCY), names(folder));
        for (Path made : List.of(cache, folder)) {
            assertEquals("rwx------",
                    PosixFilePermissions.toString(Files.getPosixFilePermissions(made)), made.toString());
        }
        for (String other : CACHE_FOLDERS) {
            if (!other.equals(expected)) {
                assertFalse(Files.exists(scratch.resolve(other)), other + " is not the cache");
            }
        }
    }

    /** A {@value #CACHE_PROPERTY} given, and why the cache there is refused. */
    record Refusal(String property, String why) {}

    /** Prepares the chosen folder (or does not); returns what is given and the refusal. */
    interface Preparation {
        Refusal prepare(Path chosen) throws IOException;
    }

    static Stream<Arguments> refusedChoices() {
        return Stream.of(
                Arguments.of("a relative path", (Preparation) chosen -> new Refusal(
                        "relative/cache",
                        CACHE_PROPERTY + " is \"relative/cache\", not an absolute path"), false),
                Arguments.of("a link to a folder of the user's", (Preparation) chosen -> {
                    Path real = Files.createDirectory(chosen.resolveSibling("real"),
                            PosixFilePermissions.asFileAttribute(
                                    PosixFilePermissions.fromString("rwx------")));
                    Files.createSymbolicLink(chosen, real);
                    return new Refusal(chosen.toString(), chosen + " is not a folder: refused");
                }, false),
                Arguments.of("a folder that others may write", (Preparation) chosen -> {
                    Files.createDirectory(chosen);
                    Files.setPosixFilePermissions(chosen,
                            PosixFilePermissions.fromString("rwxrwx---"));
                    return new Refusal(chosen.toString(),
                            chosen + " may be written by others (rwxrwx---): refused");
                }, false),
                Arguments.of("another user's folder", (Preparation) chosen -> {
                    giveAway(Files.createDirectory(chosen));
                    return new Refusal(chosen.toString(),
                            chosen + " belongs to nobody, not to root: refused");
                }, true));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusedChoices")
    void aChosenCacheHasTheChecksOfTheDefault(String name, Preparation preparation,
            boolean asRoot) throws Exception {
        assumeTrue(!asRoot || System.getProperty("user.name").equals("root"),
                "only root can give a file to another user");
        Path scratch = Files.createDirectories(freshCache("chosen"));
        Refusal refusal = preparation.prepare(scratch.resolve("chosen"));
        try (ChildProcess host = host(List.of("-D" + CACHE_PROPERTY + "=" + refusal.property()),
                environment(scratch))) {
            host.tell("start", "64", "64");
            host.endInput();
            List<String> tried = placesTried(host);
            assertEquals("  the jar's own copy for linux-x86_64: " + refusal.why(),
                    tried.get(tried.size() - 1), host.transcript());
        }
    }

    /**
     * The places listed by the UnsatisfiedLinkError that ended the host, which started once
     * and failed, each line indented.
     */
    private static List<String> placesTried(ChildProcess host) throws InterruptedException {
        assertEquals(UNCAUGHT_ERROR_STATUS, host.awaitExit(), host.transcript());
        List<String> stderr = host.stderr();
        assertEquals("Exception in thread \"main\" java.lang.UnsatisfiedLinkError: palpix: "
                + "cannot load its native library " + JNI_LIBRARY + "; tried, in this order:",
                stderr.get(0), host.transcript());
        return stderr.stream().skip(1).takeWhile(line -> line.startsWith("  "))
                .collect(Collectors.toList());
    }

    /** A host shell with nothing but native access: no library path of any kind. */
    private static ChildProcess host(Path cache) throws IOException {
        return host(List.of(), environment(cache));
    }

    private static ChildProcess host(List<String> options, Map<String, String> environment)
            throws IOException {
        List<String> command = new ArrayList<>(List.of(TestSettings.javaExecutable(),
                "-Xcheck:jni", ChildProcess.CLASS_PATH_NATIVE_ACCESS));
        command.addAll(options);
        command.addAll(List.of("-cp", TestSettings.hostClassPath(), HostShell.class.getName()));
        Map<String, String> settings = new HashMap<>(environment);
        settings.put("PALPIX_SIM_DEVICE", "absent");
        return ChildProcess.run(command, settings);
    }

    private static Map<String, String> environment(Path cache) {
        return Map.of("PALPIX_SIM_DEVICE", "absent", "XDG_CACHE_HOME", cache.toString());
    }

    private static Path freshCache(String name) throws IOException {
        Path cache = TestSettings.workDir().resolve("cache-" + name);
        if (Files.exists(cache)) {
            try (Stream<Path> paths = Files.walk(cache)) {
                for (Path path : paths.sorted(Comparator.reverseOrder())
                        .collect(Collectors.toList())) {
                    Files.delete(path);
                }
            }
        }
        return cache;
    }

    /** The one folder under {@code parent}: one hash, however many JVMs wrote it. */
    private static Path onlyFolder(Path parent) throws IOException {
        List<String> names = names(parent);
        assertEquals(1, names.size(), "folders in " + parent + ": " + names);
        return parent.resolve(names.get(0));
    }

    private static List<String> names(Path folder) throws IOException {
        try (Stream<Path> entries = Files.list(folder)) {
            return entries.map(path -> path.getFileName().toString()).sorted()
                    .collect(Collectors.toList());
        }
    }

    private static Path giveAway(Path path) throws IOException {
        UserPrincipal other = FileSystems.getDefault().getUserPrincipalLookupService()
                .lookupPrincipalByName(OTHER_USER);
        Files.setOwner(path, other);
        return path;
    }
}
