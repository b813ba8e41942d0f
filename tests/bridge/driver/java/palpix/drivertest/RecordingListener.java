package palpix.drivertest;

import palpix.haptics.HapticListener;

/**
 * Writes each report to the timeline with what the host looks like at that moment: whether
 * the reporting thread holds the host's monitor, and the host's dispose and messageReady.
 */
public final class RecordingListener extends HapticListener {
    private final ScriptedHost host;

    RecordingListener(ScriptedHost host) {
        this.host = host;
    }

    @Override
    public void addMessage(String command, String args, int ID) {
        ScriptedHost.timeline("report " + command + " \"" + args + "\" " + ID
                + (Thread.holdsLock(host) ? " monitor=held" : " monitor=free")
                + " dispose=" + host.dispose + " ready=" + host.messageReady);
    }
}
