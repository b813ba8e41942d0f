package palpix.screenshot;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;

/** What the simulated device's journal (PALPIX_SIM_TRACE) says of frames and felt surfaces. */
final class SurfaceJournal {
    private static final String FRAME_START = "hlBeginFrame";
    private static final String SURFACE = "surface ";
    private static final int COVERAGE_FIELD = 2;
    private static final long POLL = 50; // [ms] between two looks at the journal
    /** How long a drawing window's frames may take to come [ms]. */
    static final long DRAW_DEADLINE = 15000;

    private SurfaceJournal() {}

    /** How many frames begin during the next {@code ms}. */
    static int framesIn(Path journal, long ms) throws Exception {
        long before = frames(journal);
        Thread.sleep(ms);
        return (int) (frames(journal) - before);
    }

    /**
     * Waits until {@code count} more frames have begun, at most {@link #DRAW_DEADLINE} ms; returns
     * how many began. A busy machine draws slowly, so a drawing window is told by its frames'
     * coming, not by their rate.
     */
    static int awaitFrames(Path journal, int count) throws Exception {
        long before = frames(journal);
        long end = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(DRAW_DEADLINE);
        long drawn = 0;
        while ((drawn = frames(journal) - before) < count && System.nanoTime() < end) {
            Thread.sleep(POLL);
        }
        return (int) drawn;
    }

    /** The coverage of each surface captured, in order: the share of the view it covers. */
    static List<Double> coverages(Path journal) throws Exception {
        return Files.readAllLines(journal).stream().filter(l -> l.startsWith(SURFACE))
                .map(l -> Double.parseDouble(l.split(" ")[COVERAGE_FIELD]))
                .collect(Collectors.toList());
    }

    private static long frames(Path journal) throws Exception {
        return Files.readAllLines(journal).stream().filter(FRAME_START::equals).count();
    }
}
