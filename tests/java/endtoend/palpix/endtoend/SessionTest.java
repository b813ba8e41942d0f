package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.TreeMap;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;
import palpix.haptics.HapticDevice;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;
import palpix.hosttest.Xdotool;

/**
 * Sessions that end without ending the process: close, the window's close button and a listener
 * that throws each end one session, and the next starts afresh in the same JVM. On a display of
 * its own under a real window manager (openbox), whose close button is what a user presses, and
 * whose X clients are these children's alone.
 */
@Timeout(value = 300, unit = TimeUnit.SECONDS)
class SessionTest {
    private static final String WINDOW_NAME = "^Haptic Device Window$";
    private static final String SHUTDOWN_HOOK_LINE = "shutdown hook ran";
    private static final int CYCLES = 20;
    /** Cycles whose RSS growth counts: the first few still fill the JVM's and GL's caches. */
    private static final int RSS_SETTLED_CYCLE = 5;
    /** Most growth of RSS over the settled cycles [kB]: far below one leaked window a cycle. */
    private static final long MOST_RSS_GROWTH_KB = 8 * 1024;
    /** How long a count may take to come back after a close: threads end as they are told. */
    private static final long SETTLE_MS = 5000;
    private static final long POLL_MS = 20;
    /** Children racing at once, each its own JVM. */
    private static final int RACES = 6;
    private static final int MOST_EXIT_DELAY_MS = 40;
    /** The Java threads that a start and a session make, as the kernel names them (15 bytes). */
    private static final List<String> SESSION_THREADS = List.of("palpix-session");
    /** Fixed numbers of the JVM's own threads, so that a count shows the library's alone. */
    private static final List<String> STEADY_JVM = List.of("-XX:+UseSerialGC",
            "-XX:-UseDynamicNumberOfCompilerThreads", "-XX:CICompilerCount=2");

    private static Process windowManager;

    @BeforeAll
    static void startWindowManager() throws Exception {
        windowManager = new ProcessBuilder("openbox").redirectErrorStream(true)
                .redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(ChildProcess.DEADLINE);
        while (run("wmctrl", "-m") != 0) {
            if (System.nanoTime() > deadline || !windowManager.isAlive()) {
                fail("openbox did not start");
            }
            Thread.sleep(POLL_MS);
        }
    }

    @AfterAll
    static void stopWindowManager() {
        if (windowManager != null) windowManager.destroy();
    }

    @Test
    void twentySessionsInOneJvmLeaveNothingBehindAndMainEndsItAfter() throws Exception {
        List<String> launch = new ArrayList<>(STEADY_JVM);
        launch.addAll(shellLaunch());
        try (ChildProcess host = ChildProcess.hostShell(launch, Map.of())) {
            host.tell("shutdownHook");
            List<Resources> cycles = new ArrayList<>();
            for (int cycle = 1; cycle <= CYCLES; cycle++) {
                host.tell("start", "200", "200");
                awaitNth(host, "started\ttrue", cycle, "start " + cycle);
                awaitNthReport(host, new Report("touch", "yes", 1)::equals, cycle, "touch " + cycle);
                host.tell("close");
                awaitNth(host, "closed", cycle, "close " + cycle);
                assertEquals(cycle, count(host, "report\tstop\tclosed\t0"), host.transcript());
                // The first session made what the process keeps: the device thread, GLUT's
                // connection, the GL driver's threads. From then on each cycle ends as it began.
                Resources now = cycle == 1 ? Resources.quiet(host.pid())
                        : Resources.settledAt(host.pid(), cycles.get(0));
                cycles.add(now);
            }
            String table = Resources.table(cycles);
            System.out.println(table);
            Resources first = cycles.get(0);
            for (int i = 1; i < cycles.size(); i++) {
                Resources cycle = cycles.get(i);
                assertEquals(first.threads, cycle.threads,
                        "threads after cycle " + (i + 1) + ": " + cycle.threadNames + "\n" + table);
                assertEquals(first.fds, cycle.fds, "open fds after cycle " + (i + 1) + "\n" + table);
                assertEquals(first.xClients, cycle.xClients,
                        "X clients after cycle " + (i + 1) + "\n" + table);
            }
            long growth = cycles.get(CYCLES - 1).rssKb - cycles.get(RSS_SETTLED_CYCLE - 1).rssKb;
            // AddressSanitizer's quarantine keeps what is freed, on purpose: RSS tells nothing.
            if (!underAddressSanitizer()) {
                assertTrue(growth < MOST_RSS_GROWTH_KB, "RSS grew " + growth + " kB from cycle "
                        + RSS_SETTLED_CYCLE + " to " + CYCLES + "\n" + table);
            }

            host.endInput(); // main returns: nothing keeps the JVM alive any more
            host.assertEndedWith(0);
            assertEquals(SHUTDOWN_HOOK_LINE, last(host.stdout()), host.transcript());
            assertEquals(List.of(), host.stderr(), host.transcript());
        }
    }

    @Test
    void theWindowsCloseButtonEndsTheSessionAndANewOneStarts() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("shutdownHook");
            host.tell("start", "300", "300");
            host.awaitLine("started\ttrue"::equals, "the start");
            host.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            // The window manager asks the window to close (WM_DELETE_WINDOW), as its close
            // button does.
            assertEquals(0, run("wmctrl", "-c", "Haptic Device Window"), "wmctrl -c");
            host.awaitReport(r -> r.is("stop", "window-closed"), "the window's stop");
            host.tell("send", "change", "square", "1");
            host.awaitLine(line -> line.startsWith("refused\tsend"), "the send after the end");
            startASecondSessionAndEnd(host);

            // Refused as soon as the listener heard the stop: the session is ending or has ended.
            assertTrue(lines(host, "refused\tsend").get(0).matches(
                    "refused\tsend\tIllegalStateException\tthe device is clos(ing|ed)"),
                    host.transcript());
            assertEquals(List.of(new Report("stop", "window-closed", 0),
                    new Report("stop", "closed", 0)), stops(host), host.transcript());
            assertEquals(SHUTDOWN_HOOK_LINE, last(host.stdout()), host.transcript());
        }
    }

    /** Fails on the report sent under the device's monitor, and on one from the toolkit. */
    @ParameterizedTest(name = "the listener throws on {0}")
    @ValueSource(strings = {"window.display", "touch"})
    void aListenerThatThrowsEndsOnlyItsSession(String failingReport) throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("failOn", failingReport);
            host.tell("start", "300", "300");
            host.awaitReport(r -> r.is("stop", "listener-failed"), "the failed session's stop");
            startASecondSessionAndEnd(host);

            // One line naming the listener, then the device thread's uncaught-exception handler:
            // the thread group's, which describes the exception.
            List<String> errors = host.stderr();
            String description = "java.lang.IllegalStateException: the listener fails on "
                    + failingReport;
            int described = errors.indexOf("Exception in thread \"palpix-device\" " + description);
            assertTrue(described >= 1, host.transcript());
            assertEquals("palpix: the listener palpix.hosttest.HostShell$PrintingListener threw "
                    + description + "; its session ends", errors.get(described - 1),
                    host.transcript());
            assertFalse(errors.contains("Exception occurred!!!"), host.transcript());
            // Nothing more reached the failed listener before its stop.
            List<Report> reports = host.reports();
            int thrownAt = indexOf(reports, failingReport);
            assertEquals(new Report("stop", "listener-failed", 0), reports.get(thrownAt + 1),
                    host.transcript());
        }
    }

    @Test
    void closeEndsTheSessionWhereverItIsAndOnlyOnceAlsoFromTheListener() throws Exception {
        Path journal = TestSettings.workDir().resolve("sessions.journal");
        try (ChildProcess host = ChildProcess.hostShell(
                Map.of("PALPIX_SIM_CLOCK", "frame:1", "PALPIX_SIM_TRACE", journal.toString()))) {
            // Right after the start: before the first frame, or at it.
            host.tell("start", "300", "300");
            host.tell("close");
            host.tell("close");
            awaitNth(host, "closed", 2, "the two closes");
            // While hidden: no frame is drawn.
            startAndAwaitWindow(host);
            window(host, "windowunmap");
            host.tell("close");
            awaitNth(host, "closed", 3, "the close of the hidden window");
            // Racing a send that waits for the command before it to be taken, which no frame
            // of the hidden window takes.
            startAndAwaitWindow(host);
            window(host, "windowunmap");
            host.tell("send", "change", "square", "1");
            host.awaitLine("sent\t1"::equals, "the first send");
            host.tell("sendInBackground", "change", "circle", "2");
            host.tell("start", "300", "300"); // refused: the session runs
            host.tell("close");
            awaitNth(host, "closed", 4, "the close racing a send");
            host.awaitLine(line -> line.startsWith("refused\tsendInBackground"), "the late send");
            // From the listener: the end is asked for, and the session ends as closed once the
            // listener has returned.
            host.tell("closeOn", "touch");
            startAndAwaitWindow(host);
            host.awaitLine("closedInListener"::equals, "the close in the listener");
            awaitNthReport(host, new Report("stop", "closed", 0)::equals, 4,
                    "the listener's close");
            host.tell("close"); // nothing left to end
            awaitNth(host, "closed", 5, "the last close");
            host.endInput();
            host.assertEndedWith(0);

            assertEquals(List.of(), lines(host, "refused\tcloseInListener"), host.transcript());
            assertEquals(List.of("refused\tstart\tIllegalStateException\tthe device is already"
                    + " running"), lines(host, "refused\tstart"), host.transcript());
            assertTrue(lines(host, "refused\tsendInBackground").get(0).matches(
                    "refused\tsendInBackground\tIllegalStateException\tthe device is clos(ing|ed)"),
                    host.transcript());
            assertEquals(4, stops(host).size(), "one stop a session" + host.transcript());
            assertTrue(stops(host).stream().allMatch(r -> r.is("stop", "closed")),
                    host.transcript());
            // Each session released what it opened, in the reverse order, before the next.
            List<String> lifecycle = Journal.read(journal).lines(line -> line.startsWith("hdInit")
                    || line.startsWith("hdDisable") || line.startsWith("hlDelete")
                    || line.startsWith("hlMakeCurrent") || line.startsWith("hlCreateContext"));
            List<String> session = List.of("hdInitDevice HD_DEFAULT_DEVICE = 1",
                    "hlCreateContext 1 = 1", "hlMakeCurrent 1", "hlDeleteShapes 1 1",
                    "hlMakeCurrent 0", "hlDeleteContext 1", "hdDisableDevice 1");
            assertEquals(Stream.generate(() -> session).limit(4).flatMap(List::stream)
                    .collect(Collectors.toList()), lifecycle, "the journal");
        }
    }

    @Test
    void aCloseThatOutwaitsItsDeadlineSaysSoAndTheSessionStillEnds() throws Exception {
        try (ChildProcess host = ChildProcess.hostShell(Map.of())) {
            host.tell("holdStop"); // the listener keeps the device thread in the stop
            startAndAwaitWindow(host);
            host.tell("close");
            String refused = host.awaitLine(line -> line.startsWith("refused\tclose"), "the close");
            assertEquals("refused\tclose\tIllegalStateException\tthe session did not end within "
                    + HapticDevice.CLOSE_DEADLINE_SECONDS + " s of the close", refused);
            host.tell("releaseStop");
            host.tell("close"); // waits for the end, which the stop's return brings
            host.awaitLine("closed"::equals, "the second close");
            startAndAwaitWindow(host);
            host.tell("close");
            awaitNth(host, "closed", 2, "the close of the next session");
            host.endInput();
            host.assertEndedWith(0);
            assertEquals(List.of(new Report("stop", "closed", 0), new Report("stop", "closed", 0)),
                    stops(host), host.transcript());
        }
    }

    @Test
    void disposeRacingCloseOneWinsCleanly() throws Exception {
        Map<String, Integer> outcomes = new TreeMap<>();
        List<ChildProcess> hosts = new ArrayList<>();
        try {
            for (int run = 0; run < RACES; run++) hosts.add(startedHost(Map.of()));
            for (ChildProcess host : hosts) host.tell("race");
            for (ChildProcess host : hosts) {
                String outcome = raceOutcome(host);
                outcomes.merge(outcome, 1, Integer::sum);
            }
        } finally {
            hosts.forEach(ChildProcess::close);
        }
        System.out.println("dispose racing close, " + RACES + " runs: " + outcomes);
    }

    /** Waits for the race's end and says who won; fails on anything but a clean win. */
    private static String raceOutcome(ChildProcess host) throws Exception {
        // The dispose either goes ahead or is refused; close returns in either case.
        String dispose = host.awaitLine(
                line -> line.equals("disposing") || line.startsWith("refused\tdispose"),
                "the dispose's outcome");
        if (dispose.equals("disposing")) {
            // The process ends at the next frame; close found nothing left to end.
            host.assertEndedWith(ChildProcess.DISPOSED_STATUS);
            assertEquals(new Report("stop", "", 0), last(host.reports()), host.transcript());
            assertTrue(host.stderr().contains("Haptic device disposed"), host.transcript());
            return "dispose";
        }
        host.awaitLine("closed"::equals, "the close");
        host.endInput();
        host.assertEndedWith(0);
        assertEquals(new Report("stop", "closed", 0), last(host.reports()), host.transcript());
        assertTrue(lines(host, "refused\tdispose").get(0).matches(
                "refused\tdispose\tIllegalStateException\tthe device is clos(ing|ed)"),
                host.transcript());
        return "close";
    }

    @Test
    void systemExitRacingTheSessionsEndGivesItsStatusAndRunsTheHooks() throws Exception {
        long seed = System.nanoTime();
        Random random = new Random(seed);
        List<ChildProcess> hosts = new ArrayList<>();
        try {
            for (int run = 0; run < RACES; run++) {
                ChildProcess host = startedHost(Map.of());
                host.tell("shutdownHook");
                hosts.add(host);
            }
            for (int run = 0; run < RACES; run++) {
                hosts.get(run).tell("exitAfter",
                        Integer.toString(random.nextInt(MOST_EXIT_DELAY_MS + 1)),
                        Integer.toString(exitStatus(run)));
                hosts.get(run).tell("close");
            }
            for (int run = 0; run < RACES; run++) {
                ChildProcess host = hosts.get(run);
                String what = "run " + run + " (seed " + seed + ")";
                assertEquals(exitStatus(run), host.awaitExit(), what + host.transcript());
                host.assertNoJniCheckReport();
                assertTrue(host.stdout().contains(SHUTDOWN_HOOK_LINE), what + host.transcript());
            }
        } finally {
            hosts.forEach(ChildProcess::close);
        }
    }

    /** The children run with AddressSanitizer's runtime preloaded, as scripts/sanitize does. */
    private static boolean underAddressSanitizer() {
        return String.valueOf(System.getenv("LD_PRELOAD")).contains("libasan");
    }

    private static int exitStatus(int run) {
        return 3 + run;
    }

    /** A host whose second session is running: the first has come and gone before it. */
    private static ChildProcess startedHost(Map<String, String> environment) throws Exception {
        ChildProcess host = ChildProcess.hostShell(environment);
        host.tell("start", "200", "200");
        host.tell("close");
        host.awaitLine("closed"::equals, "the first session's close");
        startAndAwaitWindow(host);
        return host;
    }

    /** After the first session's end: a second one starts and draws, then the host ends cleanly. */
    private static void startASecondSessionAndEnd(ChildProcess host) throws Exception {
        host.tell("start", "300", "300");
        awaitNth(host, "started\ttrue", 2, "the second start");
        awaitNthReport(host, SessionTest::windowShown, 2, "the second window");
        host.tell("close");
        host.awaitLine("closed"::equals, "the close");
        host.endInput();
        host.assertEndedWith(0);
    }

    /** Starts a session and waits for its first frame. */
    private static void startAndAwaitWindow(ChildProcess host) throws Exception {
        long before = host.reports().stream().filter(SessionTest::windowShown).count();
        host.tell("start", "300", "300");
        awaitNthReport(host, SessionTest::windowShown, (int) before + 1,
                "the window of a new session");
    }

    private static List<String> shellLaunch() {
        return List.of(ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp", TestSettings.hostClassPath(),
                palpix.hosttest.HostShell.class.getName());
    }

    /** Runs xdotool on the child's window, until it is done. */
    private static void window(ChildProcess host, String action)
            throws IOException, InterruptedException {
        Xdotool.run("search", "--sync", "--pid", Long.toString(host.pid()), "--name", WINDOW_NAME,
                action, "--sync");
    }

    private static void awaitNth(ChildProcess host, String line, int n, String what)
            throws InterruptedException {
        host.awaitLine(l -> l.equals(line) && count(host, line) >= n, what);
    }

    private static void awaitNthReport(ChildProcess host, Predicate<Report> report, int n,
            String what) throws InterruptedException {
        host.awaitReport(r -> report.test(r)
                && host.reports().stream().filter(report).count() >= n, what);
    }

    /** A session's first frame, with the window's place. */
    private static boolean windowShown(Report report) {
        return report.command.equals("window.display") && report.id == 0
                && report.args.matches("-?\\d+ -?\\d+ \\d+ \\d+");
    }

    private static long count(ChildProcess host, String line) {
        return host.stdout().stream().filter(line::equals).count();
    }

    private static List<String> lines(ChildProcess host, String prefix) {
        return host.stdout().stream().filter(l -> l.startsWith(prefix))
                .collect(Collectors.toList());
    }

    private static List<Report> stops(ChildProcess host) {
        return host.reports().stream().filter(r -> r.command.equals("stop"))
                .collect(Collectors.toList());
    }

    private static int indexOf(List<Report> reports, String command) {
        for (int i = 0; i < reports.size(); i++) {
            if (reports.get(i).command.equals(command)) return i;
        }
        throw new AssertionError("no " + command + " in " + reports);
    }

    private static <T> T last(List<T> items) {
        return items.get(items.size() - 1);
    }

    /** Runs a tool on the test's display; its exit status. */
    private static int run(String... command) throws IOException, InterruptedException {
        Process tool = new ProcessBuilder(command).redirectErrorStream(true)
                .redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
        if (!tool.waitFor(ChildProcess.DEADLINE, TimeUnit.SECONDS)) {
            tool.destroyForcibly();
            fail(String.join(" ", command) + " did not end");
        }
        return tool.exitValue();
    }

    /** What a child process holds at one moment. */
    private static final class Resources {
        final int threads;
        final List<String> threadNames;
        final int fds;
        final int xClients;
        final long rssKb;

        private Resources(long pid) throws IOException, InterruptedException {
            Path proc = Path.of("/proc", Long.toString(pid));
            threadNames = threadNames(proc);
            threads = threadNames.size();
            try (Stream<Path> open = Files.list(proc.resolve("fd"))) {
                fds = (int) open.count();
            }
            xClients = xClients();
            rssKb = rss(proc);
        }

        private static List<String> threadNames(Path proc) throws IOException {
            while (true) {
                List<String> names = new ArrayList<>();
                try (Stream<Path> tasks = Files.list(proc.resolve("task"))) {
                    for (Path task : (Iterable<Path>) tasks::iterator) {
                        names.add(Files.readString(task.resolve("comm")).trim());
                    }
                    names.sort(null);
                    return names;
                } catch (IOException threadEnded) {
                    // A thread ended while listed (ENOENT or ESRCH): list them again.
                }
            }
        }

        /** Once the threads of a start and a session have ended, or at a limit. */
        static Resources quiet(long pid) throws IOException, InterruptedException {
            long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(SETTLE_MS);
            while (true) {
                Resources now = new Resources(pid);
                boolean quiet = now.threadNames.stream().noneMatch(
                        name -> SESSION_THREADS.stream().anyMatch(name::startsWith));
                if (quiet || System.nanoTime() > deadline) return now;
                Thread.sleep(POLL_MS);
            }
        }

        /** Once threads, fds and X clients are back where {@code base} had them, or at a limit. */
        static Resources settledAt(long pid, Resources base)
                throws IOException, InterruptedException {
            long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(SETTLE_MS);
            while (true) {
                Resources now = new Resources(pid);
                boolean settled = now.threads == base.threads && now.fds == base.fds
                        && now.xClients == base.xClients;
                if (settled || System.nanoTime() > deadline) return now;
                Thread.sleep(POLL_MS);
            }
        }

        /** The X server's clients but the one that asks (xrestop). */
        private static int xClients() throws IOException, InterruptedException {
            Process xrestop = new ProcessBuilder("xrestop", "-b", "-m", "1")
                    .redirectErrorStream(true).start();
            String out = new String(xrestop.getInputStream().readAllBytes(),
                    StandardCharsets.UTF_8);
            if (!xrestop.waitFor(ChildProcess.DEADLINE, TimeUnit.SECONDS)) {
                xrestop.destroyForcibly();
                fail("xrestop did not end");
            }
            assertEquals(0, xrestop.exitValue(), "xrestop: " + out);
            return (int) out.lines().filter(l -> l.matches("^\\d+ - .*")).count() - 1;
        }

        private static long rss(Path proc) throws IOException {
            for (String line : Files.readAllLines(proc.resolve("status"))) {
                if (line.startsWith("VmRSS:")) {
                    return Long.parseLong(line.replaceAll("[^0-9]", ""));
                }
            }
            throw new AssertionError("no VmRSS in " + proc.resolve("status"));
        }

        static String table(List<Resources> cycles) {
            StringBuilder table = new StringBuilder("cycle threads fds xclients rss[kB]\n");
            for (int i = 0; i < cycles.size(); i++) {
                Resources c = cycles.get(i);
                table.append(String.format("%5d %7d %3d %8d %7d%n", i + 1, c.threads, c.fds,
                        c.xClients, c.rssKb));
            }
            return table.toString();
        }
    }
}
