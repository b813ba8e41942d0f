package palpix.demo;

import java.awt.Rectangle;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Optional;

/**
 * Where the window manager put the haptic window: the box of its frame, decorations included,
 * on the screen. The haptic window belongs to the native library, not to AWT, so it is looked up
 * on the X server by its title; where several carry it, the one of this process (by {@code
 * _NET_WM_PID}, where set) that lies on top.
 */
final class HapticWindowFinder {
    static final String TITLE = Words.WINDOW_TITLE;
    private static final String PID_PROPERTY = "_NET_WM_PID";
    /** How deep below the root a client window may lie: the frames of reparenting managers. */
    private static final int DEPTH = 4;

    private final XConnection x;
    private final byte[] title = TITLE.getBytes(StandardCharsets.ISO_8859_1);
    private final int pidAtom;
    private final long pid = ProcessHandle.current().pid();

    // How well a window with the title fits: its pid says it is ours, or it names no pid.
    private static final int NO_MATCH = 0;
    private static final int UNSAID = 1;
    private static final int OURS = 2;

    /** The best match so far: the frame (the root's child) holding it, and how well it fits. */
    private int frame;
    private int frameFit = NO_MATCH;

    private HapticWindowFinder(XConnection x) throws IOException {
        this.x = x;
        pidAtom = x.atom(PID_PROPERTY);
    }

    /**
     * The haptic window's frame on the display named as in {@code DISPLAY}, in screen
     * coordinates [pixels]; empty when there is none, or the display cannot be asked.
     */
    static Optional<Rectangle> frameOnDisplay(String display) {
        try (XConnection x = XConnection.open(display)) {
            return new HapticWindowFinder(x).find();
        } catch (IOException | RuntimeException unanswered) {
            // A display that cannot be asked leaves the panel where the window manager puts it.
            return Optional.empty();
        }
    }

    private Optional<Rectangle> find() throws IOException {
        int[] tops = x.tree(x.root());
        for (int i = 1; i < tops.length; i++) search(tops[i], tops[i], DEPTH);
        if (frame == 0) return Optional.empty();
        // A frame is a child of the root: its place is in screen coordinates.
        return Optional.of(x.geometry(frame));
    }

    /** Looks at the window and below it; a match replaces one below it in the stacking order. */
    private void search(int window, int top, int depth) throws IOException {
        byte[] name = x.property(window, XConnection.WM_NAME);
        if (name != null && Arrays.equals(name, title)) {
            int fit = fitOf(window);
            if (fit != NO_MATCH && fit >= frameFit) {
                frame = top;
                frameFit = fit;
            }
            return;
        }
        if (depth == 0) return;
        int[] tree = x.tree(window);
        for (int i = 1; i < tree.length; i++) search(tree[i], top, depth - 1);
    }

    /** How well a window with the title fits, by the pid it names. */
    private int fitOf(int window) throws IOException {
        if (pidAtom == 0) return UNSAID;
        byte[] value = x.property(window, pidAtom);
        if (value == null || value.length != Integer.BYTES) return UNSAID;
        int owner = ByteBuffer.wrap(value).order(ByteOrder.LITTLE_ENDIAN).getInt();
        return Integer.toUnsignedLong(owner) == pid ? OURS : NO_MATCH;
    }
}
