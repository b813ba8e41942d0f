package palpix.drivertest;

/**
 * A {@link ScriptedHost} whose sessions end without the process: it has the session fields,
 * and its "close" step asks for the end as the library's own host does.
 */
public final class ScriptedSessionHost extends ScriptedHost {
    // The session fields; the library finds them by name.
    boolean closeRequested;
    String failureCause;

    public ScriptedSessionHost(String script) {
        super(script);
    }

    @Override
    protected synchronized void requestClose() {
        closeRequested = true;
        dispose = true;
    }
}
