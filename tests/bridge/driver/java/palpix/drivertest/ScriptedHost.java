package palpix.drivertest;

import palpix.haptics.HapticListener;

import java.util.Arrays;

/**
 * A host object with the fields the library binds to, played by a script of steps separated
 * by ";". The steps before "awaitInit" run at once, on the constructing thread, before it
 * calls init; "awaitInit" and the rest run on a thread of their own, as a host's other
 * threads would; the constructor returns once that thread waits for initDone. What the host
 * sees goes to the timeline on standard output.
 *
 * <p>Steps: "initFailed" (preset the flag), "post CMD ARG ID" (hand a command in),
 * "send CMD ARG ID" (once no command is pending, hand it in and wait until it is taken),
 * "awaitInit", "pause MS",
 * "dispose", "disposeWith CMD ARG ID" (a command and dispose in one stay on the monitor),
 * "close" (a {@link ScriptedSessionHost}'s end of its session), "fail" (its end as a listener's
 * fault), "quiet" (its quietStart), "describeStart" (its failed start's fields to the timeline),
 * "exit STATUS" (System.exit),
 * "awaitGo" (until a test's scene sets {@link #go}).
 */
public class ScriptedHost {
    // The host contract; the library reads and writes these through JNI.
    boolean initFailed;
    boolean initDone;
    boolean dispose;
    boolean messageReady;
    String command;
    String args;
    int ID;
    HapticListener hapticListener;

    /** Longest wait for the library [ms]; a wait this long means it never answered. */
    private static final long WAIT_LIMIT_MS = 5000;

    /** Set from native code by a test's scene when the host may go on. */
    static volatile boolean go;

    private final Thread scriptThread;
    /** The script thread is waiting for initDone; guarded by the monitor. */
    private boolean awaitingInit;

    public ScriptedHost(String script) {
        hapticListener = new RecordingListener(this);
        String[] steps = script.split(";");
        int first = 0;
        while (first < steps.length && !steps[first].trim().equals("awaitInit")) run(steps[first++]);
        String[] rest = Arrays.copyOfRange(steps, first, steps.length);
        scriptThread = new Thread(() -> Arrays.stream(rest).forEach(this::run), "host-script");
        scriptThread.setDaemon(true);
        scriptThread.start();
        if (rest.length > 0) awaitScriptWaiting();
    }

    // Returns once the script thread waits on the monitor for initDone, so that only the
    // library's notify can wake it in time.
    private synchronized void awaitScriptWaiting() {
        try {
            while (!awaitingInit) wait();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** Waits until the script has run; for a caller that init returned to. */
    public void join() throws InterruptedException {
        scriptThread.join();
    }

    /** One line on the timeline that the library's lines and the test scene share. */
    static synchronized void timeline(String line) {
        System.out.println(line);
        System.out.flush();
    }

    private void run(String step) {
        String[] word = step.trim().split(" ");
        try {
            switch (word[0]) {
                case "initFailed" -> setInitFailed();
                case "post" -> post(word[1], word[2], Integer.parseInt(word[3]));
                case "send" -> send(word[1], word[2], Integer.parseInt(word[3]));
                case "awaitInit" -> awaitInit();
                case "pause" -> Thread.sleep(Long.parseLong(word[1]));
                case "awaitGo" -> awaitGo();
                case "dispose" -> disposeWith(null, null, 0);
                case "disposeWith" -> disposeWith(word[1], word[2], Integer.parseInt(word[3]));
                case "close" -> requestClose();
                case "fail" -> requestEndAsListenerFault();
                case "quiet" -> askQuietStart();
                case "describeStart" -> describeStart();
                case "exit" -> System.exit(Integer.parseInt(word[1]));
                default -> throw new IllegalArgumentException("unknown step '" + step + "'");
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private synchronized void setInitFailed() {
        initFailed = true;
    }

    private synchronized void post(String newCommand, String newArgs, int newID) {
        command = newCommand;
        args = newArgs;
        ID = newID;
        messageReady = true;
    }

    // As a host does: waits for the pending command to be taken before it writes its own.
    private synchronized void send(String newCommand, String newArgs, int newID)
            throws InterruptedException {
        boolean free = waitFor(() -> !messageReady);
        if (!free) timeline("host command " + ID + " never taken");
        post(newCommand, newArgs, newID);
        boolean taken = waitFor(() -> !messageReady);
        timeline("host command " + newID + (taken ? " taken" : " never taken"));
    }

    private synchronized void awaitInit() throws InterruptedException {
        awaitingInit = true;
        notifyAll();
        boolean notified = waitFor(() -> initDone);
        timeline("host initDone=" + initDone + " initFailed=" + initFailed + " notified=" + notified);
    }

    private static void awaitGo() throws InterruptedException {
        long deadline = System.currentTimeMillis() + WAIT_LIMIT_MS;
        while (!go && System.currentTimeMillis() < deadline) Thread.sleep(1);
        timeline("host go=" + go);
    }

    /** Asks for the end of the session; a host of the raw contract has none. */
    protected void requestClose() {
        throw noSession();
    }

    /** Asks for the end of the session as the host's listener threw. */
    protected void requestEndAsListenerFault() {
        throw noSession();
    }

    /** Asks for a start without its console line. */
    protected void askQuietStart() {
        throw noSession();
    }

    /** Writes what the library said of a failed start. */
    protected void describeStart() {
        throw noSession();
    }

    private static IllegalArgumentException noSession() {
        return new IllegalArgumentException("a ScriptedHost has no session fields");
    }

    private synchronized void disposeWith(String newCommand, String newArgs, int newID) {
        if (newCommand != null) post(newCommand, newArgs, newID);
        dispose = true;
    }

    private interface Condition {
        boolean holds();
    }

    // Caller holds the monitor. False when the wait limit passed first.
    private boolean waitFor(Condition condition) throws InterruptedException {
        long deadline = System.currentTimeMillis() + WAIT_LIMIT_MS;
        while (!condition.holds()) {
            long left = deadline - System.currentTimeMillis();
            if (left <= 0) return false;
            wait(left);
        }
        return System.currentTimeMillis() < deadline;
    }
}
