package palpix.demo;

import java.util.Locale;
import palpix.haptics.HapticEvent;
import palpix.haptics.HapticEventListener;
import palpix.haptics.HapticListener;

/**
 * Prints each report but the positions as one line, "report COMMAND ARGS ID", the moment it
 * arrives, word for word as the library gave it, and hands every report on typed. Positions come
 * every frame of a contact, so they are counted instead, and each contact ends with one line
 * that sums them up: "palpix-demo: contact of S s: N positions, the last X Y". Runs on the device
 * thread: a line to standard output and a glance at the event are all it does.
 */
final class ReportPrinter extends HapticListener {
    private static final double NANOS_PER_SECOND = 1e9;

    private final HapticEventListener then;
    // The contact under way; the device thread's.
    private boolean inContact;
    private long contactBegan; // [System.nanoTime()]
    private int positions;
    private String lastPosition = "";

    ReportPrinter(HapticEventListener then) {
        this.then = then;
    }

    @Override
    public void addMessage(String command, String args, int ID) {
        HapticEvent event = HapticEvent.of(command, args, ID);
        if (event instanceof HapticEvent.Position) {
            positions++;
            lastPosition = args;
        } else {
            if (inContact && (event instanceof HapticEvent.Touch
                    || event instanceof HapticEvent.Stopped)) {
                printContact();
            }
            if (event instanceof HapticEvent.Touch && ((HapticEvent.Touch) event).touching()) {
                beginContact();
            }
            System.out.println("report " + command + " " + args + " " + ID);
        }
        then.onEvent(event);
    }

    private void beginContact() {
        inContact = true;
        contactBegan = System.nanoTime();
        positions = 0;
        lastPosition = "";
    }

    private void printContact() {
        inContact = false;
        double seconds = (System.nanoTime() - contactBegan) / NANOS_PER_SECOND;
        String last = positions == 0 ? "" : ", the last " + lastPosition;
        System.out.printf(Locale.ROOT, "palpix-demo: contact of %.1f s: %d positions%s%n", seconds,
                positions, last);
    }
}
