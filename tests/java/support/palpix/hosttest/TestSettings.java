package palpix.hosttest;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/** Where the build put what the tests run; CMake passes each as a system property. */
public final class TestSettings {
    private TestSettings() {}

    /** The directory of libpalpix_haptics.so. */
    public static String libraryDir() {
        return required("palpix.test.library.dir");
    }

    /** Whether the host jar carries the native libraries; a build against a vendor's has none. */
    public static boolean jarCarriesLibraries() {
        return Boolean.parseBoolean(required("palpix.test.jar.libraries"));
    }

    /** The class path of a child host: the host jar and this support jar. */
    public static String hostClassPath() {
        return required("palpix.test.host.classpath");
    }

    /** The project's README, whose examples tests compile and run as printed. */
    public static Path readme() {
        return Paths.get(required("palpix.test.readme"));
    }

    /** The demo's executable jar, beside the host jar. */
    public static String demoJar() {
        return required("palpix.test.demo.jar");
    }

    /** The demo's launcher script. */
    public static Path demoLauncher() {
        return Paths.get(required("palpix.test.demo"));
    }

    /**
     * A directory for the files a test writes (stylus paths, journals, screenshots), one for each
     * JDK, since the tests run on every JDK at once.
     */
    public static Path workDir() {
        Path dir = Paths.get(required("palpix.test.work.dir"), "jdk" + Runtime.version().feature());
        try {
            return Files.createDirectories(dir);
        } catch (IOException cannotMake) {
            throw new UncheckedIOException(cannotMake);
        }
    }

    /** The java of the JVM running the tests. */
    public static String javaExecutable() {
        return Paths.get(System.getProperty("java.home"), "bin", "java").toString();
    }

    private static String required(String name) {
        String value = System.getProperty(name);
        if (value == null || value.isEmpty()) {
            throw new IllegalStateException("system property " + name + " is not set");
        }
        return value;
    }
}
