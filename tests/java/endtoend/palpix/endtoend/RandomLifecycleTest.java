package palpix.endtoend;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.RandomSessions;
import palpix.hosttest.TestSettings;

/**
 * Sessions driven at random by several threads at once, the listener and the window manager's
 * close (a real one: openbox), each seed in a child JVM of its own, since a dispose ends the
 * process. Every child checks its invariants after every round; here each must end as its last
 * call says, without a crash, a JNI report or a breach.
 */
@Timeout(value = 240, unit = TimeUnit.SECONDS)
class RandomLifecycleTest {
    /** The seeds, fixed so that a failure can be run again: {@code -Dpalpix.test.seeds=1,2}. */
    private static final long[] SEEDS = {11, 23, 37, 41, 53, 67};
    private static final int ROUNDS = 32;
    /** Children at once, on the one display. */
    private static final int AT_ONCE = 3;
    /** What a crash leaves: the JVM's fatal error report, a C++ terminate, the shell's line. */
    private static final List<String> CRASH_SIGNS = List.of("A fatal error has been detected",
            "SIGSEGV (0xb)", "SIGABRT (0x6)", "hs_err_pid", "terminate called",
            "Segmentation fault");

    @Test
    void randomCallsFromEveryThreadKeepEverySessionsEndSound() throws Exception {
        Map<Long, String> outcomes = new TreeMap<>();
        long[] seeds = seeds();
        for (int first = 0; first < seeds.length; first += AT_ONCE) {
            List<ChildProcess> children = new ArrayList<>();
            List<Long> running = new ArrayList<>();
            try {
                for (int i = first; i < Math.min(seeds.length, first + AT_ONCE); i++) {
                    children.add(child(seeds[i]));
                    running.add(seeds[i]);
                }
                for (int i = 0; i < children.size(); i++) {
                    outcomes.put(running.get(i), outcome(running.get(i), children.get(i)));
                }
            } finally {
                children.forEach(ChildProcess::close);
            }
        }
        System.out.println("random sessions, " + ROUNDS + " rounds each: " + outcomes);
    }

    private static ChildProcess child(long seed) throws Exception {
        return ChildProcess.hostShell(List.of(ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                TestSettings.hostClassPath(), RandomSessions.class.getName(),
                Long.toString(seed), Integer.toString(ROUNDS)), Map.of());
    }

    /** Checks the child's end; says how it ended, with its sessions and stops. */
    private static String outcome(long seed, ChildProcess child) throws Exception {
        String what = "seed " + seed;
        int status = child.awaitExit();
        child.assertNoJniCheckReport();
        List<String> out = child.stdout();
        for (String line : out) {
            assertTrue(!line.startsWith("violation"), what + ": " + line + child.transcript());
        }
        for (String sign : CRASH_SIGNS) {
            assertTrue(child.stderr().stream().noneMatch(l -> l.contains(sign))
                    && out.stream().noneMatch(l -> l.contains(sign)),
                    what + ": " + sign + child.transcript());
        }
        List<String> stops = out.stream().filter(l -> l.startsWith("event\t"))
                .collect(Collectors.toList());
        if (out.contains("disposing")) {
            assertEquals(ChildProcess.DISPOSED_STATUS, status, what + child.transcript());
            assertEquals("event\tStopped[cause=DISPOSED]", stops.get(stops.size() - 1),
                    what + child.transcript());
            return "disposed after " + stops.size() + " stops";
        }
        assertEquals(0, status, what + child.transcript());
        String summary = out.stream().filter(l -> l.startsWith("summary")).findFirst()
                .orElseThrow(() -> new AssertionError(what + ": no summary" + child.transcript()));
        return summary.replace('\t', ' ') + ", causes " + causes(stops);
    }

    private static Map<String, Long> causes(List<String> stops) {
        return stops.stream().map(l -> l.replaceAll(".*cause=(\\w+).*", "$1"))
                .collect(Collectors.groupingBy(c -> c, TreeMap::new, Collectors.counting()));
    }

    private static long[] seeds() {
        String given = System.getProperty("palpix.test.seeds");
        if (given == null || given.isEmpty()) return SEEDS;
        return java.util.Arrays.stream(given.split(",")).mapToLong(Long::parseLong).toArray();
    }
}
