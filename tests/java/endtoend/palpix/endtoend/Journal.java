package palpix.endtoend;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Predicate;

/** The simulated device's journal (PALPIX_SIM_TRACE): one line per toolkit call. */
final class Journal {
    private static final String FRAME_START = "hlBeginFrame";
    private static final String SHAPE_MADE = "hlGenShapes 1 = ";
    private static final String SURFACE = "surface ";
    private static final int COVERAGE_FIELD = 2;

    private final List<String> lines;

    private Journal(List<String> lines) {
        this.lines = lines;
    }

    static Journal read(Path file) throws IOException {
        return new Journal(Files.readAllLines(file));
    }

    /** The lines that match, in order. */
    List<String> lines(Predicate<String> wanted) {
        List<String> matching = new ArrayList<>();
        for (String line : lines) {
            if (wanted.test(line)) matching.add(line);
        }
        return matching;
    }

    /** The id of the one shape the scene made. */
    int shapeId() {
        for (String line : lines) {
            if (line.startsWith(SHAPE_MADE)) {
                return Integer.parseInt(line.substring(SHAPE_MADE.length()).trim());
            }
        }
        throw new AssertionError("the journal has no \"" + SHAPE_MADE + "...\" line");
    }

    /** How many frames had begun when the first line that matches was written. */
    int framesBefore(Predicate<String> wanted, String what) {
        int frames = 0;
        for (String line : lines) {
            if (wanted.test(line)) return frames;
            if (line.equals(FRAME_START)) frames++;
        }
        throw new AssertionError("the journal has no " + what);
    }

    /** The coverage of each surface captured, with each run of equal values written once. */
    List<Double> coverageChanges() {
        List<Double> changes = new ArrayList<>();
        for (String line : lines) {
            if (!line.startsWith(SURFACE)) continue;
            double coverage = Double.parseDouble(line.split(" ")[COVERAGE_FIELD]);
            if (changes.isEmpty() || changes.get(changes.size() - 1) != coverage) {
                changes.add(coverage);
            }
        }
        return changes;
    }
}
