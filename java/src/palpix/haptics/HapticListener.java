package palpix.haptics;

/**
 * Receives the reports of a {@link HapticDevice}. Subclass it and override
 * {@link #addMessage}; the default ignores every report.
 *
 * <p>The reports are:
 *
 * <ul>
 *   <li>"stop", the cause, 0: the session has ended, or the device did not start. The cause
 *       says why: "closed" ({@link HapticDevice#close}), "window-closed" (the user closed the
 *       window), "listener-failed" (a report to this listener threw, or another call into Java
 *       failed), "window-system-failed" (the X connection was lost, the window destroyed by
 *       another client, GLUT gave up; the process ends next) or "start-failed" (the device did
 *       not start; {@link HapticDevice#startFailure} says why). The "stop" of a {@link
 *       HapticDevice#dispose} has empty args, and the process ends after it. A host that binds
 *       the library's fields and calls its init itself always hears empty args;
 *   <li>"window.display", "X Y WIDTH HEIGHT", 0: the first frame of the window, with its inner
 *       area on the screen in the X server's pixels (see {@link HapticEvent.WindowShown}); a
 *       host that binds the library's fields and calls its init itself hears empty args;
 *   <li>"touch", "yes" or "no", the shape's id: the stylus came into contact with the shape or
 *       left it;
 *   <li>"position", "X Y" (two decimals with six places, e.g. "0.500000 0.500000"), an object id:
 *       the stylus moved while in contact; X and Y run from 0 to 1 across the shape.
 * </ul>
 *
 * <p>Threads: {@code addMessage} runs on the device thread, the thread that draws the window and
 * renders the shape. It runs there for "window.display" and for the "stop" of a dispose request
 * while that thread holds the {@link HapticDevice}'s monitor. It must therefore return quickly and
 * never block: no I/O that can stall, no locks held by a thread that may itself wait on the
 * device. Hand the report to another thread (a queue) for anything more than a glance. The
 * device's own calls are safe here: {@link HapticDevice#send} and {@link HapticDevice#change}
 * queue their command without waiting, {@link HapticDevice#close} asks for the end and returns at
 * once, and {@link HapticDevice#start} is refused (start from another thread).
 *
 * <p>An exception thrown from {@code addMessage} ends the session: it goes to the device thread's
 * uncaught-exception handler, one line on standard error names this listener, this listener
 * hears nothing more of the session but its "stop" ("listener-failed"), and the application goes
 * on. (For a host that binds the library's fields and calls its init itself, it ends the process
 * with status 255.)
 */
public class HapticListener {
    /**
     * Called once per report, on the device thread.
     *
     * @param command the report's word: "stop", "window.display", "touch" or "position"
     * @param args its argument text, never null, possibly empty
     * @param ID the report's integer id: the shape's id for contact reports, 0 otherwise
     */
    public void addMessage(String command, String args, int ID) {}
}
