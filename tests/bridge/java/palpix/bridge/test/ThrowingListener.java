package palpix.bridge.test;

import palpix.haptics.HapticListener;

/** A listener whose every report fails. */
public class ThrowingListener extends HapticListener {
    /** The reports it was given. */
    public int count;

    @Override
    public void addMessage(String command, String args, int id) {
        count++;
        throw new IllegalStateException("listener refused " + command);
    }
}
