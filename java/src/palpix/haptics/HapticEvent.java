package palpix.haptics;

import java.util.Objects;
import java.util.Optional;

/**
 * One report of a {@link HapticDevice}, typed: what a {@link HapticEventListener} hears. Every
 * report becomes exactly one event, by {@link #of}:
 *
 * <ul>
 *   <li>"window.display", "X Y WIDTH HEIGHT" (whole numbers; empty from a host of the raw
 *       contract), 0: {@link WindowShown};
 *   <li>"touch", "yes" or "no", the shape's id: {@link Touch};
 *   <li>"position", "X Y", the shape's id: {@link Position};
 *   <li>"stop", the cause's word, 0: {@link Stopped}, whatever the word: an unknown one gives
 *       {@link StopCause#UNKNOWN}, since a host must never miss the end of a session;
 *   <li>anything else, or a known word whose argument does not fit its record (a position that
 *       is not two finite numbers, a touch neither "yes" nor "no", a window.display that is not
 *       four whole numbers with a positive size): {@link Unrecognised}, which keeps the report
 *       as it came.
 * </ul>
 *
 * <p>Reading a report never throws: the device thread, which delivers it, must not fail over a
 * text it did not expect.
 */
public sealed interface HapticEvent {
    /**
     * The window showed its first frame: the workspace runs. Its inner area on the screen is
     * given as the X server has it, in the server's pixels (not scaled as AWT's coordinates may
     * be), from the screen's top left corner: what a host needs to place windows of its own
     * beside it. All four are 0 when the report gave no area (a host that binds the library's
     * fields itself hears none).
     *
     * @param x the area's left edge [pixels]
     * @param y the area's top edge [pixels]
     * @param width the area's width [pixels]
     * @param height the area's height [pixels]
     */
    record WindowShown(int x, int y, int width, int height) implements HapticEvent {}

    /**
     * The stylus came into contact with the shape, or left it.
     *
     * @param shapeId the touched shape's id: the haptic toolkit's for the one touchable shape
     *     (the same for the sphere and the square), not the id given with {@link
     *     HapticDevice#change}, which no report carries back
     * @param touching true when the contact began ("yes"), false when it ended ("no")
     */
    record Touch(int shapeId, boolean touching) implements HapticEvent {}

    /**
     * Where the stylus is while it touches the shape: x and y run from 0 to 1 across the shape,
     * 0.5 0.5 over its middle, x to the right and y up.
     *
     * @param x across the shape, 0 at its left edge and 1 at its right
     * @param y across the shape, 0 at its bottom edge and 1 at its top
     * @param shapeId the id the device gives with the motion: the touched shape's
     */
    record Position(double x, double y, int shapeId) implements HapticEvent {}

    /**
     * The session ended; no other event follows it.
     *
     * @param cause why, as the report named it
     * @param error what the listener threw when that ended the session ({@link
     *     StopCause#LISTENER_FAILED} of a device's {@code start}); empty otherwise
     */
    record Stopped(StopCause cause, Optional<Throwable> error) implements HapticEvent {
        /**
         * @param cause why, as the report named it
         * @param error what the listener threw when that ended the session, or empty
         * @throws NullPointerException if {@code error} is null (empty is none)
         */
        public Stopped {
            Objects.requireNonNull(error, "error must not be null: empty when there is none");
        }

        /**
         * A stop that no exception brought about.
         *
         * @param cause why, as the report named it
         */
        public Stopped(StopCause cause) {
            this(cause, Optional.empty());
        }

        /** As a record prints, without the error when there is none: "Stopped[cause=CLOSED]". */
        @Override
        public String toString() {
            return "Stopped[cause=" + cause + error.map(e -> ", error=" + e).orElse("") + "]";
        }
    }

    /**
     * A report that fits none of the other events, kept as it came.
     *
     * @param command the report's word
     * @param args its argument text
     * @param id its integer id
     */
    record Unrecognised(String command, String args, int id) implements HapticEvent {}

    /**
     * The event a raw report stands for (see the list above). Never throws.
     *
     * @param command the report's word, as {@link HapticListener#addMessage} receives it
     * @param args its argument text
     * @param id its integer id
     * @return the event; {@link Unrecognised} for a report that fits no other
     */
    static HapticEvent of(String command, String args, int id) {
        if (command == null || args == null) return new Unrecognised(command, args, id);
        switch (command) {
            case "window.display":
                if (args.isEmpty()) return new WindowShown(0, 0, 0, 0);
                WindowShown shown = windowArea(args);
                if (shown != null) return shown;
                break;
            case "touch":
                if (args.equals("yes")) return new Touch(id, true);
                if (args.equals("no")) return new Touch(id, false);
                break;
            case "position":
                // Comes every frame of a contact: one space, found without a split's array.
                int space = args.indexOf(' ');
                String xText = space < 0 ? "" : args.substring(0, space);
                String yText = space < 0 ? "" : args.substring(space + 1);
                if (isPlainDecimal(xText) && isPlainDecimal(yText)) {
                    double x = Double.parseDouble(xText);
                    double y = Double.parseDouble(yText);
                    // Hundreds of digits overflow to infinity.
                    if (Double.isFinite(x) && Double.isFinite(y)) return new Position(x, y, id);
                }
                break;
            case "stop":
                return new Stopped(StopCause.of(args));
            default:
                break;
        }
        return new Unrecognised(command, args, id);
    }

    /**
     * The area of "X Y WIDTH HEIGHT", four whole numbers apart by single spaces, the size
     * positive; null for any other text.
     */
    private static WindowShown windowArea(String args) {
        int[] values = new int[4];
        int from = 0;
        for (int i = 0; i < values.length; i++) {
            int to = i < values.length - 1 ? args.indexOf(' ', from) : args.length();
            if (to < 0) return null;
            Integer value = wholeNumber(args.substring(from, to));
            if (value == null) return null;
            values[i] = value;
            from = to + 1;
        }
        if (values[2] <= 0 || values[3] <= 0) return null;
        return new WindowShown(values[0], values[1], values[2], values[3]);
    }

    /** An optional minus and at most nine digits (no int overflows); null for anything else. */
    private static Integer wholeNumber(String text) {
        int start = text.startsWith("-") ? 1 : 0;
        int digits = text.length() - start;
        if (digits < 1 || digits > 9) return null;
        for (int i = start; i < text.length(); i++) {
            if (text.charAt(i) < '0' || text.charAt(i) > '9') return null;
        }
        return Integer.parseInt(text);
    }

    /**
     * Whether the text is a plain decimal as the library writes it ("0.500000", "-0.25"): an
     * optional sign, digits with at most one point among them, nothing else. No exponent, NaN,
     * infinity or hex, so that {@link Double#parseDouble} takes it without throwing.
     */
    private static boolean isPlainDecimal(String text) {
        int start = !text.isEmpty() && (text.charAt(0) == '-' || text.charAt(0) == '+') ? 1 : 0;
        boolean digit = false;
        boolean point = false;
        for (int i = start; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c >= '0' && c <= '9') {
                digit = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        return digit;
    }
}
