package palpix.xserver;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.HostShell;
import palpix.hosttest.Report;
import palpix.hosttest.TestSettings;

/**
 * The X server dies under a running device while a Swing window of the host's is open, as at a
 * logout. Both threads then lose their connection, the device thread and the window toolkit's,
 * and whichever notices first ends the process: the device thread with its line, "stop" and 255,
 * or the toolkit as Xlib's own handling does, with 1. Never a crash, never a hang. Each run has an
 * X server of its own; the runs go several at a time.
 */
@Timeout(value = 600, unit = TimeUnit.SECONDS)
class XServerDeathTest {
    private static final int RUNS = 24;
    /** The server dies up to this long after the host's windows are up [ms]. */
    private static final int MOST_KILL_DELAY_MS = 700;
    /** A hang guard: the design ends within about 4 s; the machine may be loaded. */
    private static final long MOST_END_MS = 20_000;
    private static final int DEVICE_STATUS = 255;
    /** Xlib's own end of a lost connection, on the toolkit's thread. */
    private static final int TOOLKIT_STATUS = 1;
    private static final String LOST_LINE = "Lost the connection to the X display \"";
    private static final long SERVER_START_S = 20;

    /** Where the host's own window comes from, and when. */
    private enum Host {
        /** The demo: its window opens, then the device starts in the window's canvas. */
        DEMO_PANEL,
        /** A host shell that opens a JFrame before it starts the device (the library's last). */
        FRAME_FIRST,
        /** A host shell that starts the device, then opens a JFrame (AWT's handlers last). */
        FRAME_AFTER,
    }

    @Test
    void whicheverThreadNoticesFirstTheProcessEndsCleanlyWithoutAHang() throws Exception {
        long seed = System.nanoTime();
        Random random = new Random(seed);
        int parallel = Math.max(2, Math.min(6, Runtime.getRuntime().availableProcessors() / 2));
        ExecutorService pool = Executors.newFixedThreadPool(parallel);
        List<Future<String>> runs = new ArrayList<>();
        for (int run = 0; run < RUNS; run++) {
            Host host = Host.values()[run % Host.values().length];
            int delay = random.nextInt(MOST_KILL_DELAY_MS + 1);
            String what = "run " + run + " (seed " + seed + ", " + host + ", server killed "
                    + delay + " ms after the windows were up)";
            int number = run;
            runs.add(pool.submit(() -> runOnce(number, host, delay, what)));
        }
        pool.shutdown();
        List<String> failures = new ArrayList<>();
        int deviceEnds = 0;
        for (Future<String> run : runs) {
            String outcome = run.get();
            if (outcome.equals("device")) {
                deviceEnds++;
            } else if (!outcome.equals("toolkit")) {
                failures.add(outcome);
            }
        }
        assertEquals(List.of(), failures, failures.size() + " of " + RUNS + " runs failed");
        System.out.println(deviceEnds + " of " + RUNS + " runs ended by the device thread, the"
                + " rest by the toolkit's");
    }

    @Test
    void aListenerThatKeepsTheDeviceThreadsStopLosesTheEndToALaterExit() throws Exception {
        Path dir = emptyDir("x-death-held-stop");
        try (XServer server = XServer.start();
                ChildProcess child = launch(Host.FRAME_FIRST, dir, server.display())) {
            child.tell("holdStop");
            child.tell("start", "300", "300");
            child.awaitReport(r -> r.command.equals("window.display"), "the first frame");
            server.kill();
            child.awaitReport(r -> r.command.equals("stop"), "the device thread's stop");
            child.tell("exitAfter", "0", "7");
            assertEquals(7, child.awaitExit(), "the later exit's status" + child.transcript());
            assertEquals(List.of(LOST_LINE + server.display() + "\""), child.stderr(),
                    child.transcript());
            child.assertNoJniCheckReport();
        }
        try (Stream<Path> files = Files.list(dir)) {
            assertEquals(List.of(), files.collect(Collectors.toList()), "crash reports");
        }
    }

    /** "device" or "toolkit" for a clean end, else what went wrong. */
    private static String runOnce(int run, Host host, int delay, String what) throws Exception {
        Path dir = emptyDir("x-death-" + run);
        try (XServer server = XServer.start();
                ChildProcess child = launch(host, dir, server.display())) {
            awaitWindows(host, child);
            Thread.sleep(delay);
            server.kill();
            long killed = System.nanoTime();
            int status = child.awaitExit();
            long endedMs = TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - killed);
            try (Stream<Path> files = Files.list(dir)) {
                List<Path> crashReports = files.collect(Collectors.toList());
                if (!crashReports.isEmpty()) {
                    return what + ": crashed, " + crashReports + child.transcript();
                }
            }
            child.assertNoJniCheckReportButOneCutOff();
            if (endedMs > MOST_END_MS) return what + ": ended only after " + endedMs + " ms";
            if (status == DEVICE_STATUS) return deviceEnd(host, child, server, what);
            if (status == TOOLKIT_STATUS) return "toolkit";
            return what + ": status " + status + child.transcript();
        }
    }

    /** The device thread's end: its one line, and "stop" last (the shell prints reports). */
    private static String deviceEnd(Host host, ChildProcess child, XServer server, String what) {
        String line = LOST_LINE + server.display() + "\"";
        if (!child.stderr().contains(line)) {
            return what + ": 255 without \"" + line + "\"" + child.transcript();
        }
        if (host != Host.DEMO_PANEL) {
            List<Report> reports = child.reports();
            if (reports.isEmpty() || !reports.get(reports.size() - 1).command.equals("stop")) {
                return what + ": 255 without \"stop\" last" + child.transcript();
            }
        }
        return "device";
    }

    /** A directory for one child's crash reports, emptied of an earlier run's. */
    private static Path emptyDir(String name) throws IOException {
        Path dir = Files.createDirectories(TestSettings.workDir().resolve(name));
        try (Stream<Path> old = Files.list(dir)) {
            for (Path file : old.collect(Collectors.toList())) Files.delete(file);
        }
        return dir;
    }

    private static ChildProcess launch(Host host, Path dir, String display) throws IOException {
        List<String> vm = List.of("-XX:ErrorFile=" + dir.resolve("hs_err_%p.log"),
                "-XX:-CreateCoredumpOnCrash", ChildProcess.CLASS_PATH_NATIVE_ACCESS);
        Map<String, String> environment = Map.of("DISPLAY", display);
        List<String> launch = new ArrayList<>(vm);
        if (host == Host.DEMO_PANEL) {
            launch.addAll(List.of("-cp", TestSettings.demoJar(), "palpix.demo.Demo"));
        } else {
            launch.addAll(List.of("-cp", TestSettings.hostClassPath(), HostShell.class.getName()));
        }
        return ChildProcess.hostShell(launch, environment);
    }

    private static void awaitWindows(Host host, ChildProcess child) throws Exception {
        if (host == Host.DEMO_PANEL) {
            child.awaitLine("palpix-demo: control panel open"::equals, "the panel");
            return;
        }
        if (host == Host.FRAME_FIRST) openFrame(child);
        child.tell("start", "300", "300");
        child.awaitReport(r -> r.command.equals("window.display"), "the first frame");
        if (host == Host.FRAME_AFTER) openFrame(child);
    }

    private static void openFrame(ChildProcess child) throws Exception {
        child.tell("frame");
        child.awaitLine("frame\topen"::equals, "the host's frame");
    }

    /** A private Xvfb, which picks a free display number itself. */
    private static final class XServer implements AutoCloseable {
        private final Process process;
        private final String display;

        private XServer(Process process, String display) {
            this.process = process;
            this.display = display;
        }

        static XServer start() throws IOException, InterruptedException {
            Process process = new ProcessBuilder("Xvfb", "-displayfd", "1", "-screen", "0",
                    "1024x768x24", "-nolisten", "tcp")
                    .redirectError(ProcessBuilder.Redirect.DISCARD).start();
            BufferedReader out = new BufferedReader(
                    new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            ExecutorService reader = Executors.newSingleThreadExecutor();
            Future<String> number = reader.submit(out::readLine);
            reader.shutdown();
            try {
                String line = number.get(SERVER_START_S, TimeUnit.SECONDS);
                if (line == null) throw new IOException("Xvfb ended before it gave a display");
                return new XServer(process, ":" + line.trim());
            } catch (Exception failed) {
                process.destroyForcibly();
                throw new IOException("Xvfb did not start", failed);
            }
        }

        String display() {
            return display;
        }

        /** As at a logout or a crash of the server: every client's connection breaks at once. */
        void kill() throws InterruptedException {
            process.destroyForcibly();
            process.waitFor();
        }

        @Override
        public void close() throws InterruptedException {
            kill();
        }
    }
}
