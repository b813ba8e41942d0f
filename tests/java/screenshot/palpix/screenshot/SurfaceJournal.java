package palpix.screenshot;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;

/** What the simulated device's journal (PALPIX_SIM_TRACE) says of frames and felt surfaces. */
final class SurfaceJournal {
    private static final String FRAME_START = "hlBeginFrame";
    private static final String SURFACE = "surface ";
    private static final int COVERAGE_FIELD = 2;

    private SurfaceJournal() {}

    /** How many frames begin during the next {@code ms}. */
    static int framesIn(Path journal, long ms) throws Exception {
        long before = frames(journal);
        Thread.sleep(ms);
        return (int) (frames(journal) - before);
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
