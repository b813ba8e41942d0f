package palpix.bridge.test;

import palpix.haptics.HapticListener;

/** Keeps the last report, for a test to read back. */
public class RecordingListener extends HapticListener {
    public String command;
    public String args;
    public int id;
    public int count;

    @Override
    public void addMessage(String command, String args, int id) {
        this.command = command;
        this.args = args;
        this.id = id;
        count++;
    }
}
