package palpix.bridge.test;

import palpix.haptics.HapticListener;

/** A host with the whole contract, as a Java application hands commands to the library. */
public class GatewayHost {
    public boolean initFailed;
    public boolean initDone;
    public boolean dispose;
    public boolean messageReady;
    public String command = "";
    public String args = "";
    public int ID;
    public HapticListener hapticListener;

    public GatewayHost(HapticListener listener) {
        hapticListener = listener;
    }

    /** Hands in a command, replacing one that is still pending. */
    public synchronized void post(String command, String args, int id) {
        this.command = command;
        this.args = args;
        this.ID = id;
        messageReady = true;
    }
}
