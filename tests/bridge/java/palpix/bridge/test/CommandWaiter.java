package palpix.bridge.test;

/**
 * A host thread that hands in one command and waits on the host, without a timeout,
 * until the library has taken it: only the library's notify wakes it.
 */
public final class CommandWaiter extends Thread {
    private final GatewayHost host;
    private final String command;
    private final String args;
    private final int id;
    private volatile boolean woken;

    public CommandWaiter(GatewayHost host, String command, String args, int id) {
        this.host = host;
        this.command = command;
        this.args = args;
        this.id = id;
        setDaemon(true);
    }

    @Override
    public void run() {
        synchronized (host) {
            host.post(command, args, id);
            try {
                while (host.messageReady) host.wait();
                woken = true;
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    /** True once the thread waits on the host's monitor (it released it to wait). */
    public boolean isWaiting() {
        return getState() == State.WAITING;
    }

    public boolean wokeWithin(long millis) throws InterruptedException {
        join(millis);
        return woken;
    }
}
