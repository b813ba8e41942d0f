package palpix.bridge.bench;

import palpix.haptics.HapticListener;

/** Counts reports, so that the upcall does a little real work. */
public class BenchListener extends HapticListener {
    public long count;

    @Override
    public void addMessage(String command, String args, int id) {
        count += id;
    }
}
