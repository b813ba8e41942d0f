package palpix.hosttest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import java.util.regex.Pattern;
import java.util.stream.Collectors;

/**
 * A child process whose output lines are collected as they come, for a test to wait on and
 * check. Waits end at a deadline so that a hung child fails its test instead of the suite.
 */
public final class ChildProcess implements AutoCloseable {
    /** Longest wait for one expected line or for the end [s]; a hang guard, not a speed check. */
    public static final long DEADLINE = 60;
    /** The status the library ends the process with on a dispose. */
    public static final int DISPOSED_STATUS = 255;
    private static final String[] JNI_CHECK_REPORTS = {
        "WARNING in native method", "FATAL ERROR in native method"
    };
    private static final String STACK_FRAME = "\tat ";
    /** A stack frame of a native method in one of the JDK's own modules. */
    private static final Pattern JDK_NATIVE_FRAME =
            Pattern.compile("\tat [\\w.$<>]+\\((java|jdk)\\.[\\w.]+@[^/]*/Native Method\\)");
    /** The first line of the warning of JDK 24 and newer for a caller without native access. */
    public static final String RESTRICTED_METHOD_WARNING = "WARNING: A restricted method";
    /** What a launcher passes so that the host jar on the class path may load the library. */
    public static final String CLASS_PATH_NATIVE_ACCESS = "--enable-native-access=ALL-UNNAMED";

    private final List<String> command;
    private final Process process;
    private final Writer input;
    /** Guarded by itself; appended by the stdout reader thread. */
    private final List<String> stdout = new ArrayList<>();
    /** Guarded by itself; appended by the stderr reader thread. */
    private final List<String> stderr = new ArrayList<>();
    private final Thread stdoutReader;
    private final Thread stderrReader;

    private ChildProcess(List<String> command, Map<String, String> environment) throws IOException {
        this.command = command;
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().putAll(environment);
        process = builder.start();
        input = new OutputStreamWriter(process.getOutputStream(), StandardCharsets.UTF_8);
        stdoutReader = collect(process.getInputStream(), stdout, "stdout");
        stderrReader = collect(process.getErrorStream(), stderr, "stderr");
    }

    /** Any command, e.g. the demo's launcher. */
    public static ChildProcess run(List<String> command, Map<String, String> environment)
            throws IOException {
        return new ChildProcess(command, environment);
    }

    /** A {@link HostShell} in a JVM of its own, under -Xcheck:jni, with the native library. */
    public static ChildProcess hostShell(Map<String, String> environment) throws IOException {
        return hostShell(List.of(CLASS_PATH_NATIVE_ACCESS, "-cp", TestSettings.hostClassPath(),
                HostShell.class.getName()), environment);
    }

    /**
     * A {@link HostShell} under -Xcheck:jni with the native library, the class path or module
     * path, the native access and the main class as {@code launch} gives them.
     */
    public static ChildProcess hostShell(List<String> launch, Map<String, String> environment)
            throws IOException {
        List<String> command = new ArrayList<>(List.of(TestSettings.javaExecutable(),
                "-Xcheck:jni", "-Djava.library.path=" + TestSettings.libraryDir()));
        command.addAll(launch);
        return new ChildProcess(command, environment);
    }

    /** The child's process id. */
    public long pid() {
        return process.pid();
    }

    /** Writes one line of tab-separated fields to the child's standard input. */
    public void tell(String... fields) throws IOException {
        input.write(String.join(HostShell.FIELD_SEPARATOR, fields) + "\n");
        input.flush();
    }

    /** Closes the child's standard input. */
    public void endInput() throws IOException {
        input.close();
    }

    /** Waits for a standard output line that matches; fails with everything seen if none comes. */
    public String awaitLine(Predicate<String> wanted, String what) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(DEADLINE);
        synchronized (stdout) {
            while (true) {
                for (String line : stdout) {
                    if (wanted.test(line)) return line;
                }
                long left = TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime());
                if (left <= 0 || !stdoutReader.isAlive()) break;
                stdout.wait(left);
            }
        }
        fail("no " + what + " on standard output" + transcript());
        return null;
    }

    /** Waits for the first report that matches. */
    public Report awaitReport(Predicate<Report> wanted, String what) throws InterruptedException {
        return Report.parse(awaitLine(
                line -> Report.isReport(line) && wanted.test(Report.parse(line)), what));
    }

    /** Waits for the first report after the first {@code seen} reports that matches. */
    public Report awaitReportAfter(int seen, Predicate<Report> wanted, String what)
            throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(DEADLINE);
        synchronized (stdout) {
            while (true) {
                int reports = 0;
                for (String line : stdout) {
                    if (!Report.isReport(line) || reports++ < seen) continue;
                    Report report = Report.parse(line);
                    if (wanted.test(report)) return report;
                }
                long left = TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime());
                if (left <= 0 || !stdoutReader.isAlive()) break;
                stdout.wait(left);
            }
        }
        fail("no " + what + " after report " + seen + transcript());
        return null;
    }

    /** Waits for the child to end and for all its output; returns its exit status. */
    public int awaitExit() throws InterruptedException {
        if (!process.waitFor(DEADLINE, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            fail("the child did not end within " + DEADLINE + " s" + transcript());
        }
        stdoutReader.join();
        stderrReader.join();
        return process.exitValue();
    }

    /**
     * Waits for the end and checks the status, that -Xcheck:jni reported nothing and that the
     * JVM did not warn of a restricted method.
     */
    public void assertEndedWith(int status) throws InterruptedException {
        assertEquals(status, awaitExit(), "exit status" + transcript());
        assertNoJniCheckReport();
        assertNoRestrictedMethodWarning();
    }

    /** JDK 24 and newer warn on standard error when a caller lacks native access. */
    public void assertNoRestrictedMethodWarning() {
        for (String line : stderr()) {
            if (line.startsWith(RESTRICTED_METHOD_WARNING)) fail(line + transcript());
        }
    }

    /**
     * -Xcheck:jni writes its reports to standard output; none may appear, but for one in a native
     * method of the JDK's own (JDK 17's font code makes one as Swing first draws text).
     */
    public void assertNoJniCheckReport() {
        assertNoJniCheckReport(false);
    }

    /**
     * The same for a child that was ended from outside (its X server killed) while the JDK's own
     * code made reports: a report at the very end whose stack the end cut off shows no owner, and
     * is not counted.
     */
    public void assertNoJniCheckReportButOneCutOff() {
        assertNoJniCheckReport(true);
    }

    private void assertNoJniCheckReport(boolean lastMayBeCutOff) {
        List<String> lines = stdout();
        for (int i = 0; i < lines.size(); i++) {
            for (String report : JNI_CHECK_REPORTS) {
                if (!lines.get(i).contains(report) || inJdkNativeMethod(lines, i + 1)) continue;
                if (lastMayBeCutOff && !hasStackFrame(lines, i + 1)) continue;
                fail("-Xcheck:jni: " + lines.get(i) + transcript());
            }
        }
    }

    private static boolean hasStackFrame(List<String> lines, int first) {
        return lines.subList(first, lines.size()).stream().anyMatch(l -> l.startsWith(STACK_FRAME));
    }

    /**
     * Whether the report's stack, the first frame from line {@code first} on, starts in a native
     * method of a JDK module ("\tat sun.font.X.m(java.desktop@17.0.15/Native Method)"). Other
     * threads' lines may come between the report and its stack.
     */
    private static boolean inJdkNativeMethod(List<String> lines, int first) {
        for (int i = first; i < lines.size(); i++) {
            if (lines.get(i).startsWith(STACK_FRAME)) {
                return JDK_NATIVE_FRAME.matcher(lines.get(i)).matches();
            }
        }
        return false;
    }

    public List<String> stdout() {
        synchronized (stdout) {
            return new ArrayList<>(stdout);
        }
    }

    public List<String> stderr() {
        synchronized (stderr) {
            return new ArrayList<>(stderr);
        }
    }

    /** Every report printed so far, in order. */
    public List<Report> reports() {
        return stdout().stream().filter(Report::isReport).map(Report::parse)
                .collect(Collectors.toList());
    }

    /** The command and all output so far, for failure messages. */
    public String transcript() {
        return "\n--- command: " + String.join(" ", command)
                + "\n--- stdout:\n" + String.join("\n", stdout())
                + "\n--- stderr:\n" + String.join("\n", stderr()) + "\n---";
    }

    /** Ends the child and whatever it started (a launcher script's JVM, say). */
    @Override
    public void close() {
        process.descendants().forEach(ProcessHandle::destroyForcibly);
        process.destroyForcibly();
    }

    private static Thread collect(InputStream stream, List<String> lines, String name) {
        Thread reader = new Thread(() -> {
            try (BufferedReader in = new BufferedReader(
                    new InputStreamReader(stream, StandardCharsets.UTF_8))) {
                for (String line; (line = in.readLine()) != null; ) {
                    synchronized (lines) {
                        lines.add(line);
                        lines.notifyAll();
                    }
                }
            } catch (IOException closed) {
                // The child is gone; what was read stays.
            } finally {
                synchronized (lines) {
                    lines.notifyAll();
                }
            }
        }, "child-" + name);
        reader.setDaemon(true);
        reader.start();
        return reader;
    }
}
