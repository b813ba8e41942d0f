package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.ServerSocketChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.HostShell;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;
import palpix.hosttest.Xdotool;

/**
 * How a host's process ends, whatever its window is doing: a dispose while the window is hidden,
 * System.exit from a host thread at any moment, no X server, a start that never gets an answer,
 * a journal and a recording into FIFOs that nobody reads; and every end but the window system's
 * running the exit handlers and destructors of the host's other native libraries.
 * On a display of its own, so that the window tools see only these children's windows.
 */
@Timeout(value = 180, unit = TimeUnit.SECONDS)
class ProcessEndTest {
    private static final String WINDOW_NAME = "^Haptic Device Window$";
    /** Where X servers of this machine listen, one socket a display. */
    private static final String X_SOCKETS = "/tmp/.X11-unix";
    private static final int FIRST_UNUSED_DISPLAY = 4711;
    private static final int DISPLAYS_PER_JDK = 100;
    private static final Report STOP = new Report("stop", "", 0);
    /** A hidden window's process may use at most this share of one core. */
    private static final double MOST_CPU_WHILE_HIDDEN = 0.25;
    private static final long CPU_SAMPLE_MS = 2000;
    /** Hang guard for an end that should come within a frame. */
    private static final long END_GUARD_MS = 5000;
    private static final double SQUARE_COVERAGE = 0.25;
    private static final double COVERAGE_TOLERANCE = 0.01;
    private static final int EXIT_RUNS = 12;
    /** System.exit comes up to this long after the start is asked for: start-up and frames. */
    private static final int MOST_EXIT_DELAY_MS = 600;
    /** ... and, with the window hidden, up to this long after the unmap. */
    private static final int MOST_HIDDEN_EXIT_DELAY_MS = 60;
    /**
     * Enough for the device to write far more than a pipe holds into each output: a servo step
     * is a line of recording, a frame some 200 bytes of journal, and a report comes in a frame.
     */
    private static final long UNREAD_RUN_MS = 1500;
    private static final int UNREAD_REPORTS = 500;
    private static final long REPORT_POLL_MS = 100;
    private static final int UNREAD_EXIT_STATUS = 42;
    private static final int OTHER_LIBRARY_EXIT_STATUS = 17;

    /** An end of a running session's process: the shell's steps, and its status. */
    private enum ProcessEnd {
        DISPOSE(ChildProcess.DISPOSED_STATUS, "dispose"),
        SYSTEM_EXIT(OTHER_LIBRARY_EXIT_STATUS, "exitAfter", "0", "" + OTHER_LIBRARY_EXIT_STATUS),
        /** The session closed, the shell's input ends and main returns. */
        MAIN_RETURNS(0, "close");

        final int status;
        final String[] steps;

        ProcessEnd(int status, String... steps) {
            this.status = status;
            this.steps = steps;
        }
    }

    @Test
    void aHiddenWindowSleepsKeepsItsCommandForTheNextFrameAndEndsOnDispose() throws Exception {
        Path journal = TestSettings.workDir().resolve("hidden.journal");
        // The whole view captured: its coverage tells the shape.
        try (ChildProcess host = ChildProcess.hostShell(Map.of("PALPIX_SIM_CLOCK", "frame:1",
                "PALPIX_SIM_CAPTURE", "viewport", "PALPIX_SIM_TRACE", journal.toString()))) {
            host.tell("start", "300", "300");
            host.awaitLine("started\ttrue"::equals, "start's outcome");
            host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            window(host, "windowunmap");
            double cpu = cpuShare(host);
            // The second send waits until the first is taken, which needs a frame drawn.
            host.tell("send", "change", "square", "1");
            host.tell("send", "change", "circle", "2");
            host.awaitLine("sent\t1"::equals, "the first send");
            window(host, "windowmap");
            host.awaitLine("sent\t2"::equals, "the second send, once the first was taken");
            window(host, "windowunmap");
            long disposed = System.nanoTime();
            host.tell("dispose");
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
            long endedMs = TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - disposed);

            assertTrue(cpu < MOST_CPU_WHILE_HIDDEN,
                    "hidden, the process used " + cpu + " of a core" + host.transcript());
            assertTrue(endedMs < END_GUARD_MS, "ended " + endedMs + " ms after dispose");
            assertTrue(host.stderr().contains("Haptic device disposed"), host.transcript());
            List<Report> reports = host.reports();
            assertEquals(STOP, reports.get(reports.size() - 1), host.transcript());
            assertTrue(Journal.read(journal).coverageChanges().stream()
                    .anyMatch(c -> Math.abs(c - SQUARE_COVERAGE) < COVERAGE_TOLERANCE),
                    "the square was drawn once shown");
        }
    }

    /** The other library is an agent of the child's VM, loaded before anything of palpix. */
    @ParameterizedTest
    @EnumSource(ProcessEnd.class)
    void everyEndButTheWindowSystemsRunsAnotherLibrarysExitHandlers(ProcessEnd end)
            throws Exception {
        Path witness = TestSettings.workDir().resolve("exit-witness-" + end);
        Files.deleteIfExists(witness);
        List<String> launch = List.of("-agentpath:" + System.getProperty("palpix.test.exit.witness"),
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp", TestSettings.hostClassPath(),
                HostShell.class.getName());
        try (ChildProcess host = ChildProcess.hostShell(launch,
                Map.of("PALPIX_EXIT_WITNESS", witness.toString()))) {
            host.tell("start", "200", "200");
            host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            host.tell(end.steps);
            host.endInput();
            host.assertEndedWith(end.status);
            host.assertNoJniCheckReport();
        }
        List<String> lines = Files.readAllLines(witness);
        assertTrue(lines.contains("exit handler"), end + ": " + lines);
        assertTrue(lines.contains("static destructor"), end + ": " + lines);
    }

    @Test
    void systemExitFromAHostThreadEndsWithItsStatusWhateverTheWindowDoes() throws Exception {
        long seed = System.nanoTime();
        Random random = new Random(seed);
        for (int run = 0; run < EXIT_RUNS; run++) {
            boolean hidden = run % 2 == 1;
            int status = 3 + run;
            // The real-time clock: the servo thread runs too.
            try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
                String what = "run " + run + " (seed " + seed + ", " + (hidden ? "hidden" : "shown")
                        + ", status " + status + ")";
                if (hidden) {
                    host.tell("start", "200", "200");
                    host.awaitReport(r -> r.command.equals("window.display"), what);
                    window(host, "windowunmap");
                    host.tell("exitAfter", delay(random, MOST_HIDDEN_EXIT_DELAY_MS), "" + status);
                } else {
                    host.tell("exitAfter", delay(random, MOST_EXIT_DELAY_MS), "" + status);
                    host.tell("start", "200", "200");
                }
                assertEquals(status, host.awaitExit(), what + host.transcript());
                host.assertNoJniCheckReport();
            }
        }
    }

    @Test
    void outputsThatNobodyReadsHoldUpNeitherDisposeNorSystemExit() throws Exception {
        Path journal = fifo("unread.journal");
        Path recording = fifo("unread.csv");
        // Opened for reading and writing, which does not wait for the other end; never read.
        try (RandomAccessFile journalReader = new RandomAccessFile(journal.toFile(), "rw");
                RandomAccessFile recordingReader = new RandomAccessFile(recording.toFile(), "rw")) {
            Map<String, String> outputs = Map.of("PALPIX_SIM_TRACE", journal.toString(),
                    "PALPIX_SIM_RECORD", recording.toString());
            List<String> lost = List.of(
                    "palpix-sim: " + Pattern.quote(recording.toString()) + ": \\d+ lines of the recording were not written:"
                            + " nobody read them in time",
                    "palpix-sim: " + Pattern.quote(journal.toString()) + ": \\d+ lines of the journal were not written:"
                            + " nobody read them in time");
            try (ChildProcess host = ChildProcess.hostShell(outputs)) {
                host.tell("start", "200", "200");
                awaitUnreadRun(host);
                long disposed = System.nanoTime();
                host.tell("dispose");
                host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
                long endedMs = TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - disposed);
                assertTrue(endedMs < END_GUARD_MS, "ended " + endedMs + " ms after dispose");
                assertLinesMatch(lost, host, "Haptic device disposed");
            }
            try (ChildProcess host = ChildProcess.hostShell(outputs)) {
                host.tell("start", "200", "200");
                awaitUnreadRun(host);
                long asked = System.nanoTime();
                host.tell("exitAfter", "0", "" + UNREAD_EXIT_STATUS);
                assertEquals(UNREAD_EXIT_STATUS, host.awaitExit(), host.transcript());
                long endedMs = TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - asked);
                assertTrue(endedMs < END_GUARD_MS, "ended " + endedMs + " ms after System.exit");
                host.assertNoJniCheckReport();
                assertLinesMatch(lost, host, null);
            }
        }
    }

    @Test
    void withoutAnXServerStartSaysNoAfterStopAndTheHostGoesOn() throws Exception {
        String display = ":" + unusedDisplayNumber();
        try (ChildProcess host = ChildProcess.hostShell(Map.of("DISPLAY", display))) {
            host.tell("start", "300", "300");
            host.awaitLine("started\tfalse"::equals, "start's outcome");
            host.tell("startFailure");
            host.endInput();
            host.assertEndedWith(0);

            assertEquals(List.of("Failed to initialize haptic device",
                    "report\tstop\tstart-failed\t0", "started\tfalse", "startFailure\tNO_DISPLAY"),
                    host.stdout(), host.transcript());
            assertEquals(List.of("Could not open the X display \"" + display + "\""),
                    host.stderr(), host.transcript());
        }
    }

    @Test
    void aStartThatGetsNoAnswerThrowsAtItsDeadlineAndLeavesTheDeviceUnusable() throws Exception {
        // An X server that takes the connection and never answers: the start's display
        // check waits for its reply, under the device's monitor.
        int number = unusedDisplayNumber();
        Path socket = Path.of(X_SOCKETS, "X" + number);
        try (ServerSocketChannel silent = ServerSocketChannel.open(StandardProtocolFamily.UNIX);
                ChildProcess host = ChildProcess.hostShell(Map.of("DISPLAY", ":" + number))) {
            silent.bind(UnixDomainSocketAddress.of(socket));
            host.tell("start", "300", "300");
            String refused = host.awaitLine(line -> line.startsWith("refused\tstart"), "the start");
            assertEquals("refused\tstart\tIllegalStateException\tthe library did not answer within"
                    + " 10 s (the device is still opening, or its opening blocks); this device is"
                    + " unusable, and no other can start in this process", refused);
            String unusable = "IllegalStateException\tthe device is unusable: its start got no"
                    + " answer within 10 s";
            host.tell("send", "change", "square", "1");
            host.tell("dispose");
            host.tell("start", "300", "300");
            host.awaitLine(("refused\tstart\t" + unusable)::equals, "the second start");
            assertTrue(host.stdout().contains("refused\tsend\t" + unusable), host.transcript());
            assertTrue(host.stdout().contains("refused\tdispose\t" + unusable), host.transcript());
            // Hung up on, the display check fails at last and the device thread leaves.
            silent.accept().close();
            host.awaitLine("report\tstop\tstart-failed\t0"::equals, "the late failed start's stop");
            host.endInput();
            host.assertEndedWith(0);
        } finally {
            Files.deleteIfExists(socket);
        }
    }

    /** Waits for UNREAD_RUN_MS after the first frame and for UNREAD_REPORTS reports. */
    private static void awaitUnreadRun(ChildProcess host) throws InterruptedException {
        host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
        Thread.sleep(UNREAD_RUN_MS);
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
        while (host.reports().size() < UNREAD_REPORTS) {
            assertTrue(System.nanoTime() < deadline, "too few reports" + host.transcript());
            Thread.sleep(REPORT_POLL_MS);
        }
    }

    /** A FIFO, new, in the work folder. */
    private static Path fifo(String name) throws IOException, InterruptedException {
        Path fifo = TestSettings.workDir().resolve(name);
        Files.deleteIfExists(fifo);
        Process mkfifo = new ProcessBuilder("mkfifo", fifo.toString()).inheritIO().start();
        assertEquals(0, mkfifo.waitFor(), "mkfifo " + fifo);
        return fifo;
    }

    /** The child's standard error: {@code first} when given, then the patterns, nothing else. */
    private static void assertLinesMatch(List<String> patterns, ChildProcess host, String first) {
        List<String> expected = new ArrayList<>();
        if (first != null) expected.add(Pattern.quote(first));
        expected.addAll(patterns);
        List<String> lines = host.stderr();
        assertEquals(expected.size(), lines.size(), host.transcript());
        for (int i = 0; i < expected.size(); i++) {
            assertTrue(lines.get(i).matches(expected.get(i)),
                    lines.get(i) + " should match " + expected.get(i) + host.transcript());
        }
    }

    /** Runs xdotool on the child's window: "windowunmap" or "windowmap", until it is done. */
    private static void window(ChildProcess host, String action)
            throws IOException, InterruptedException {
        Xdotool.run("search", "--sync", "--pid", Long.toString(host.pid()), "--name", WINDOW_NAME,
                action, "--sync");
    }

    /** The child's CPU time over CPU_SAMPLE_MS, as a share of one core. */
    private static double cpuShare(ChildProcess host) throws IOException, InterruptedException {
        long before = cpuTicks(host.pid());
        long start = System.nanoTime();
        Thread.sleep(CPU_SAMPLE_MS);
        long ticks = cpuTicks(host.pid()) - before;
        double seconds = (System.nanoTime() - start) / 1e9;
        return ticks / (double) clockTicksPerSecond() / seconds;
    }

    /** User and system time of a process [clock ticks], from /proc. */
    private static long cpuTicks(long pid) throws IOException {
        String stat = Files.readString(Path.of("/proc", Long.toString(pid), "stat"));
        // After the command name, which may hold blanks: state is field 3, utime 14, stime 15.
        String[] fields = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
        return Long.parseLong(fields[11]) + Long.parseLong(fields[12]);
    }

    private static long clockTicksPerSecond() throws IOException, InterruptedException {
        Process getconf = new ProcessBuilder("getconf", "CLK_TCK").start();
        String ticks = new String(getconf.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        getconf.waitFor();
        return Long.parseLong(ticks.trim());
    }

    private static String delay(Random random, int most) {
        return Integer.toString(random.nextInt(most + 1));
    }

    /**
     * A display number with no server behind it: no socket in X_SOCKETS. Each JDK's run of these
     * tests looks from a number of its own, since they run at once: one's silent server must not
     * be the other's "no server".
     */
    private static int unusedDisplayNumber() {
        int number = FIRST_UNUSED_DISPLAY + DISPLAYS_PER_JDK * Runtime.version().feature();
        while (Files.exists(Path.of(X_SOCKETS, "X" + number))) number++;
        return number;
    }
}
