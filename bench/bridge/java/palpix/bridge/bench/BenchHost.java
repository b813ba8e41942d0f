package palpix.bridge.bench;

import palpix.haptics.HapticListener;

/** A host with the whole contract and no command pending: a frame's usual case. */
public class BenchHost {
    public boolean initFailed;
    public boolean initDone;
    public boolean dispose;
    public boolean messageReady;
    public String command = "";
    public String args = "";
    public int ID;
    public HapticListener hapticListener = new BenchListener();
}
