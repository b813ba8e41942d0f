package palpix.bridge.test;

import palpix.haptics.HapticListener;

/** Prints each report on standard error, where a death test sees it. */
public class PrintingListener extends HapticListener {
    @Override
    public void addMessage(String command, String args, int id) {
        System.err.println("addMessage(" + command + ", " + args + ", " + id + ")");
    }
}
