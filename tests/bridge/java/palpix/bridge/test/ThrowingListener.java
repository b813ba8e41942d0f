package palpix.bridge.test;

import palpix.haptics.HapticListener;

/** A listener whose every report fails. */
public class ThrowingListener extends HapticListener {
    @Override
    public void addMessage(String command, String args, int id) {
        throw new IllegalStateException("listener refused " + command);
    }
}
