package palpix.haptics;

/** Sizes of texts in the JVM's modified UTF-8, the form in which the library receives them. */
final class ModifiedUtf8 {
    private static final char LAST_ONE_BYTE = '\u007f';
    private static final char LAST_TWO_BYTE = '\u07ff';

    private ModifiedUtf8() {}

    /**
     * Bytes of {@code text} in modified UTF-8, without a terminator: U+0001 to U+007F take one,
     * U+0000 and U+0080 to U+07FF two, every other UTF-16 unit three (so a surrogate pair six).
     */
    static int length(CharSequence text) {
        int bytes = 0;
        for (int i = 0; i < text.length(); i++) {
            char unit = text.charAt(i);
            if (unit != 0 && unit <= LAST_ONE_BYTE) bytes += 1;
            else if (unit <= LAST_TWO_BYTE) bytes += 2;
            else bytes += 3;
        }
        return bytes;
    }
}
