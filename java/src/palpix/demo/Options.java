package palpix.demo;

import java.util.List;

/**
 * The demo's command line: {@code [--console] [--pointer] [SECONDS]}. One option a word, so that
 * a new one is one more case in {@link #parse}. ({@code --record FILE} and {@code --plot FILE} are
 * the launcher's own: it takes them out before the demo starts, and so is {@code --check-jni},
 * which runs the JVM under -Xcheck:jni.)
 */
final class Options {
    static final String USAGE =
            "usage: palpix-demo [--console] [--pointer] [--record FILE] [--plot FILE.png]"
                    + " [--check-jni] [SECONDS]";
    private static final long MILLIS_PER_SECOND = 1000;

    /** Text reports on standard output instead of the control panel. */
    boolean console;
    /** The mouse drives the stylus (the launcher sets PALPIX_SIM_STYLUS=pointer). */
    boolean pointer;
    /** How long before the demo ends [ms]; 0 for no limit. */
    long duration;

    private Options() {}

    /** The options, or a {@link BadOption} naming the first word that is wrong. */
    static Options parse(List<String> words) throws BadOption {
        Options options = new Options();
        boolean durationSeen = false;
        for (String word : words) {
            switch (word) {
                case "--console":
                    options.console = true;
                    break;
                case "--pointer":
                    options.pointer = true;
                    break;
                default:
                    if (word.startsWith("-") && !isNumber(word)) {
                        throw new BadOption("no such option \"" + word + "\"");
                    }
                    if (durationSeen) throw new BadOption("too many arguments");
                    options.duration = millisOf(word);
                    durationSeen = true;
            }
        }
        return options;
    }

    /** SECONDS as [ms]: a positive number. */
    private static long millisOf(String seconds) throws BadOption {
        try {
            double value = Double.parseDouble(seconds);
            if (value > 0 && value * MILLIS_PER_SECOND < Long.MAX_VALUE) {
                return Math.max(1, Math.round(value * MILLIS_PER_SECOND));
            }
        } catch (NumberFormatException notANumber) {
            // Reported below.
        }
        throw new BadOption("SECONDS must be a positive number, not \"" + seconds + "\"");
    }

    private static boolean isNumber(String word) {
        try {
            Double.parseDouble(word);
            return true;
        } catch (NumberFormatException notANumber) {
            return false;
        }
    }

    /** A command line that the demo cannot run. */
    static final class BadOption extends Exception {
        private static final long serialVersionUID = 1L;

        BadOption(String problem) {
            super(problem);
        }
    }
}
