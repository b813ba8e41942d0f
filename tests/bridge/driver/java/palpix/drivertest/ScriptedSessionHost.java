package palpix.drivertest;

/**
 * A {@link ScriptedHost} whose sessions end without the process: it has the session fields,
 * and its "close" and "fail" steps ask for the end as the library's own host does.
 */
public final class ScriptedSessionHost extends ScriptedHost {
    // The session fields; the library finds them by name.
    boolean closeRequested;
    String failureCause;
    boolean listenerFailed;
    boolean quietStart;
    int windowSizeLimit;

    public ScriptedSessionHost(String script) {
        super(script);
    }

    @Override
    protected synchronized void requestClose() {
        closeRequested = true;
        dispose = true;
    }

    @Override
    protected synchronized void requestEndAsListenerFault() {
        listenerFailed = true;
        requestClose();
    }

    @Override
    protected synchronized void askQuietStart() {
        quietStart = true;
    }

    @Override
    protected synchronized void describeStart() {
        timeline("host failureCause=" + failureCause + " windowSizeLimit=" + windowSizeLimit);
    }
}
