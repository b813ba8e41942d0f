package palpix.xserver;

import static org.junit.jupiter.api.Assertions.assertEquals;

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
import palpix.hosttest.TestSettings;

/**
 * System.exit at any moment of a session's first 200 ms, while the device thread opens its
 * window, loads the GL driver and draws its first frames, ends with the status asked for: no
 * crash, no JNI report. Many short runs, several at a time.
 */
@Timeout(value = 1800, unit = TimeUnit.SECONDS)
class StartUpExitTest {
    private static final int RUNS = 500;
    /** System.exit comes up to this long after start returns [ms]. */
    private static final int MOST_EXIT_DELAY_MS = 200;
    private static final int FIRST_STATUS = 3;
    private static final int STATUSES = 100;

    @Test
    void systemExitInTheFirstMomentsOfASessionEndsWithItsStatus() throws Exception {
        long seed = System.nanoTime();
        Random random = new Random(seed);
        Path dir = Files.createDirectories(TestSettings.workDir().resolve("start-up-exit"));
        try (Stream<Path> old = Files.list(dir)) {
            for (Path file : old.collect(Collectors.toList())) Files.delete(file);
        }
        int parallel = Math.max(2, Math.min(8, Runtime.getRuntime().availableProcessors()));
        ExecutorService pool = Executors.newFixedThreadPool(parallel);
        List<Future<String>> runs = new ArrayList<>();
        for (int run = 0; run < RUNS; run++) {
            int delay = random.nextInt(MOST_EXIT_DELAY_MS + 1);
            int status = FIRST_STATUS + run % STATUSES;
            String what = "run " + run + " (seed " + seed + ", System.exit(" + status + ") "
                    + delay + " ms after start returned)";
            runs.add(pool.submit(() -> runOnce(dir, delay, status, what)));
        }
        pool.shutdown();
        List<String> failures = new ArrayList<>();
        for (Future<String> run : runs) {
            String failure = run.get();
            if (!failure.isEmpty()) failures.add(failure);
        }
        assertEquals(List.of(), failures, failures.size() + " of " + RUNS + " runs failed");
    }

    /** Empty for a clean end, else what went wrong. */
    private static String runOnce(Path dir, int delay, int status, String what) throws Exception {
        List<String> launch = List.of("-XX:ErrorFile=" + dir.resolve("hs_err_%p.log"),
                "-XX:-CreateCoredumpOnCrash", ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                TestSettings.hostClassPath(), HostShell.class.getName());
        try (ChildProcess host = ChildProcess.hostShell(launch, Map.of())) {
            host.tell("startThenExitAfter", "200", "200", Integer.toString(delay),
                    Integer.toString(status));
            int ended = host.awaitExit();
            Path crashReport = dir.resolve("hs_err_" + host.pid() + ".log");
            if (Files.exists(crashReport)) return what + ": crashed, " + crashReport;
            if (ended != status) return what + ": status " + ended + host.transcript();
            host.assertNoJniCheckReport();
            return "";
        }
    }
}
