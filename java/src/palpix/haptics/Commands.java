package palpix.haptics;

import java.util.ArrayDeque;
import java.util.Queue;

/**
 * The commands on their way to the library: the one pending in a device's contract fields, and
 * behind it those the listener handed in, which must not wait for a frame on the thread that
 * runs the frames. Each is written into the fields once the library has taken the one before,
 * so the frames take them one each, in order. Guarded by the device's monitor.
 */
final class Commands {
    /** One command for the contract's fields. */
    record Command(String word, String args, int id) {
        static final String SHAPE_CHANGE = "change";
    }

    private final HapticDevice device;
    private final Queue<Command> queued = new ArrayDeque<>();

    Commands(HapticDevice device) {
        this.device = device;
    }

    /** Whether a command is pending or queued: a new one goes behind it. */
    boolean ahead() {
        return device.messageReady || !queued.isEmpty();
    }

    /** Whether the pending command, if any, is a shape change, which a new shape may replace. */
    boolean pendingIsShape() {
        return !device.messageReady || device.command.equals(Command.SHAPE_CHANGE);
    }

    /** Makes {@code next} the pending command, over any there. */
    void write(Command next) {
        device.command = next.word();
        device.args = next.args();
        device.ID = next.id();
        device.messageReady = true;
    }

    /** Queues {@code next} behind those ahead of it. */
    void queue(Command next) {
        queued.add(next);
    }

    /** The next queued command into the contract, once the library took the one before. */
    void feed() {
        if (!device.messageReady && !queued.isEmpty()) write(queued.remove());
    }

    /** At a session's end: what it left is not the next one's. */
    void drop() {
        device.messageReady = false;
        queued.clear();
    }
}
