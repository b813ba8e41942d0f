package palpix.demo;

import palpix.haptics.HapticEvent;
import palpix.haptics.HapticEventListener;
import palpix.haptics.HapticListener;

/**
 * Prints each report as one line, "report COMMAND ARGS ID", the moment it arrives, word for
 * word as the library gave it, and hands it on typed. Runs on the device thread: a line to
 * standard output and a glance at the event are all it does.
 */
final class ReportPrinter extends HapticListener {
    private final HapticEventListener then;

    ReportPrinter(HapticEventListener then) {
        this.then = then;
    }

    @Override
    public void addMessage(String command, String args, int ID) {
        System.out.println("report " + command + " " + args + " " + ID);
        then.onEvent(HapticEvent.of(command, args, ID));
    }
}
