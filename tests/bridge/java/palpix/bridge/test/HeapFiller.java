package palpix.bridge.test;

/** Fills the Java heap with reachable objects, so that the next allocation fails. */
public final class HeapFiller {
    private static final int LARGEST_CHUNK = 1 << 20; // [bytes]
    private static final int CHUNK_SHRINK = 16;
    private static Object[] hoard; // a chain of {chunk, next}

    private HeapFiller() {}

    public static void fill() {
        for (int size = LARGEST_CHUNK; size > 0; size /= CHUNK_SHRINK) {
            try {
                while (true) hoard = new Object[] {new byte[size], hoard};
            } catch (OutOfMemoryError full) {
                // On to smaller chunks, down to the last free bytes.
            }
        }
        try {
            while (true) hoard = new Object[] {null, hoard};
        } catch (OutOfMemoryError full) {
            // Full.
        }
    }
}
