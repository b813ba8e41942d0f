package palpix.bridge.test;

import palpix.haptics.HapticListener;

/** A host whose sessions end without the process: the contract and the two session fields. */
public class SessionHost extends GatewayHost {
    public boolean closeRequested;
    public String failureCause;

    public SessionHost(HapticListener listener) {
        super(listener);
    }
}
