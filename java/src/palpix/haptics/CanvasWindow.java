package palpix.haptics;

import java.awt.Canvas;
import java.awt.Toolkit;
import java.awt.dnd.DnDConstants;
import java.awt.dnd.DropTarget;

/**
 * The native window of an AWT canvas, which a session's window is made a child of. Read through
 * AWT's native interface (the JDK's {@code libjawt.so}), which the native library finds in the
 * process rather than linking it, so that a host without AWT never needs it.
 *
 * <p>The X server destroys a window's children with it, and the GL must not draw into a
 * destroyed window. AWT tells a canvas's drop target that the canvas leaves before it destroys
 * the canvas's window (as the canvas is removed from its parent, or its frame disposed): a drop
 * target that accepts nothing then takes the session's window out first. A canvas that has a
 * drop target of the application's own keeps it; its session meets the canvas's going only as
 * the X server's destroy of its window.
 */
final class CanvasWindow {
    /** AWT's toolkit on X11, the one window system whose windows the library can go into. */
    private static final String X11_TOOLKIT = "sun.awt.X11.XToolkit";
    private static final String JAWT_LIBRARY = "jawt";
    /** What the JDK says of a library that another class loader loaded: it is in the process. */
    private static final String LOADED_ELSEWHERE = "already loaded in another classloader";

    /** Guarded by the class. */
    private static boolean jawtLoaded;

    private CanvasWindow() {}

    /**
     * The canvas's X window; the native library must be loaded.
     *
     * @throws IllegalStateException if the canvas is not displayable, or AWT gives no window for
     *     it (the message says why)
     * @throws UnsupportedOperationException if AWT does not run on X11 here
     */
    static long of(Canvas canvas) {
        if (!canvas.isDisplayable()) {
            throw new IllegalStateException("the canvas is not displayable (it has no native"
                    + " window yet): add it to a window that is shown or packed, then start");
        }
        String toolkit = Toolkit.getDefaultToolkit().getClass().getName();
        if (!toolkit.equals(X11_TOOLKIT)) {
            throw new UnsupportedOperationException("the haptic workspace goes into a canvas only"
                    + " where AWT runs on X11 (an X server, or XWayland); AWT here is " + toolkit);
        }
        loadJawt();
        long window = windowOf(canvas);
        watchRemoval(canvas, window);
        return window;
    }

    private static void watchRemoval(Canvas canvas, long window) {
        DropTarget target = canvas.getDropTarget();
        if (target instanceof Release) {
            ((Release) target).window = window;
        } else if (target == null) {
            new Release(canvas, window);
        }
    }

    /** The canvas's drop target while it has none of the application's own; accepts nothing. */
    private static final class Release extends DropTarget {
        private static final long serialVersionUID = 1L;
        /** The canvas's X window as the last start read it. */
        private volatile long window;

        Release(Canvas canvas, long window) {
            super(canvas, DnDConstants.ACTION_NONE, null, false);
            this.window = window;
        }

        /** Before AWT destroys the canvas's window, on the thread that removes the canvas. */
        @Override
        public synchronized void removeNotify() {
            release(window);
            super.removeNotify();
        }
    }

    private static synchronized void loadJawt() {
        if (jawtLoaded) return;
        try {
            System.loadLibrary(JAWT_LIBRARY);
        } catch (UnsatisfiedLinkError notLoaded) {
            String message = String.valueOf(notLoaded.getMessage());
            if (!message.contains(LOADED_ELSEWHERE)) {
                throw new IllegalStateException(
                        "AWT's native interface (libjawt.so) could not be loaded", notLoaded);
            }
        }
        jawtLoaded = true;
    }

    /** Locks the canvas's drawing surface on this thread and reads its X window. */
    private static native long windowOf(Canvas canvas);

    /** Marks the canvas's window as going and takes the library's windows out of it. */
    private static native void release(long window);
}
