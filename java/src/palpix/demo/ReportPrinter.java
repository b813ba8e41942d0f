package palpix.demo;

import palpix.haptics.HapticListener;

/**
 * Prints each report as one line, "report COMMAND ARGS ID", the moment it arrives. Runs on the
 * device thread; a line to standard output is the one thing it does.
 */
final class ReportPrinter extends HapticListener {
    @Override
    public void addMessage(String command, String args, int ID) {
        System.out.println("report " + command + " " + args + " " + ID);
    }
}
