package palpix.hosttest;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.lang.reflect.InvocationTargetException;
import java.nio.charset.StandardCharsets;
import java.util.EnumMap;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticListener;
import palpix.haptics.Shape;

/**
 * A host application driven line by line from standard input, for tests that run it as a child
 * JVM. Fields are separated by tabs:
 *
 * <pre>
 *   start W H              -> started true|false
 *   startInBackground W H  -> the same, from a thread of its own, when that start returns
 *   send COMMAND ARGS ID   -> sent ID
 *   sendInBackground C A I -> the same, from a thread of its own, when that send returns
 *   dispose                -> disposing
 *   close                  -> closed, once close has returned
 *   race                   -> dispose and close from two threads at once; each prints as above
 *   startFailure           -> startFailure CAUSE|none
 *   shutdownHook           -> from now on the JVM prints "shutdown hook ran" as it ends
 *   startInPool W H        -> the same, from a pool's daemon thread (CompletableFuture)
 *   change SHAPE ID        -> changed ID (SHAPE: SPHERE or SQUARE)
 *   failOn COMMAND         -> from now on the listener throws on that report, once
 *   closeOn COMMAND        -> from now on the listener calls close on that report, once, and
 *                             prints what close did: "closedInListener" or a refusal
 *   changeTwiceOn COMMAND  -> ... calls change SQUARE 11 and change SPHERE 12 on that report,
 *                             once: "changedTwiceInListener" or a refusal
 *   startOn COMMAND        -> ... calls start 300 300 on that report, once: "startedInListener"
 *                             or a refusal
 *   uncaughtHandler        -> from now on every thread's uncaught exception prints
 *                             "uncaught THREAD EXCEPTION"
 *   holdStop               -> from now on the listener keeps the device thread in "stop"...
 *   releaseStop            -> ... until this
 *   exitAfter MS STATUS    -> after MS ms, a thread of its own calls System.exit(STATUS)
 *   startThenExitAfter W H MS STATUS -> start W H, and from its return on exitAfter MS STATUS
 *   frame                  -> frame open, once a Swing window of the host's own is shown
 *   property NAME VALUE    -> property NAME, once the system property is set
 *   clearProperty NAME     -> property NAME, once the system property is cleared
 *   any refused call       -> refused VERB EXCEPTION MESSAGE
 * </pre>
 *
 * Every report prints as "report COMMAND ARGS ID" the moment it arrives. The shell ends at the end
 * of its input, unless the device thread keeps it alive.
 */
public final class HostShell {
    static final String FIELD_SEPARATOR = "\t";
    private static final String FRAME_TITLE = "host shell";
    private static final int FRAME_SIZE = 200; // [px]

    private HostShell() {}

    /** What the listener does on a report, once, when asked to. */
    private enum ListenerAction { FAIL, CLOSE, CHANGE_TWICE, START }

    /** Prints each report on the device thread; holds it in a "stop" while asked to. */
    private static final class PrintingListener extends HapticListener {
        /** Set and cleared by the shell's thread; guarded by this listener. */
        private boolean holdingStop;
        /** The report each action waits for, taken once; guarded by this listener. */
        private final Map<ListenerAction, String> actions = new EnumMap<>(ListenerAction.class);
        /** Set once, before the first start. */
        private HapticDevice device;

        @Override
        public void addMessage(String command, String args, int ID) {
            say("report", command, args, Integer.toString(ID));
            if (command.equals("stop")) awaitRelease();
            for (ListenerAction action : ListenerAction.values()) {
                if (take(action, command)) act(action, command);
            }
        }

        private void act(ListenerAction action, String command) {
            try {
                switch (action) {
                    case FAIL:
                        throw new IllegalStateException("the listener fails on " + command);
                    case CLOSE:
                        device.close();
                        say("closedInListener");
                        break;
                    case CHANGE_TWICE:
                        device.change(Shape.SQUARE, 11);
                        device.change(Shape.SPHERE, 12);
                        say("changedTwiceInListener");
                        break;
                    case START:
                        say("startedInListener", Boolean.toString(device.start(300, 300)));
                        break;
                }
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            } catch (RuntimeException refused) {
                if (action == ListenerAction.FAIL) throw refused;
                sayRefused(verb(action) + "InListener", refused);
            }
        }

        private static String verb(ListenerAction action) {
            switch (action) {
                case CLOSE:
                    return "close";
                case CHANGE_TWICE:
                    return "changeTwice";
                default:
                    return "start";
            }
        }

        /** Whether this report is the one to act on; then no later one is. */
        private synchronized boolean take(ListenerAction action, String command) {
            return actions.remove(action, command);
        }

        synchronized void actOn(ListenerAction action, String command) {
            actions.put(action, command);
        }

        synchronized void holdStop(boolean hold) {
            holdingStop = hold;
            notifyAll();
        }

        private synchronized void awaitRelease() {
            try {
                while (holdingStop) wait();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    public static void main(String[] arguments) throws IOException, InterruptedException {
        PrintingListener listener = new PrintingListener();
        HapticDevice device = new HapticDevice(listener);
        listener.device = device;
        BufferedReader input =
                new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = input.readLine()) != null; ) {
            String[] fields = line.split(FIELD_SEPARATOR, -1);
            try {
                run(device, listener, fields);
            } catch (RuntimeException refused) {
                sayRefused(fields[0], refused);
            }
        }
    }

    private static void run(HapticDevice device, PrintingListener listener, String[] fields)
            throws InterruptedException {
        switch (fields[0]) {
            case "start":
                start(device, fields);
                break;
            case "startInBackground":
                new Thread(() -> {
                    try {
                        start(device, fields);
                    } catch (RuntimeException refused) {
                        sayRefused(fields[0], refused);
                    }
                }, "shell-start").start();
                break;
            case "send":
                send(device, fields);
                break;
            case "sendInBackground":
                new Thread(() -> {
                    try {
                        send(device, fields);
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                    } catch (RuntimeException refused) {
                        sayRefused(fields[0], refused);
                    }
                }, "shell-send").start();
                break;
            case "dispose":
                device.dispose();
                say("disposing");
                break;
            case "close":
                device.close();
                say("closed");
                break;
            case "race":
                race(device);
                break;
            case "startFailure":
                say("startFailure", device.startFailure().map(Enum::name).orElse("none"));
                break;
            case "shutdownHook":
                Runtime.getRuntime().addShutdownHook(
                        new Thread(() -> say("shutdown hook ran"), "shell-hook"));
                break;
            case "startInPool":
                CompletableFuture.supplyAsync(() -> {
                    start(device, fields);
                    return null;
                }).exceptionally(refused -> {
                    Throwable cause = refused.getCause();
                    say("refused", fields[0], cause.getClass().getSimpleName(),
                            String.valueOf(cause.getMessage()));
                    return null;
                });
                break;
            case "change":
                device.change(Shape.valueOf(fields[1]), Integer.parseInt(fields[2]));
                say("changed", fields[2]);
                break;
            case "failOn":
                listener.actOn(ListenerAction.FAIL, fields[1]);
                break;
            case "closeOn":
                listener.actOn(ListenerAction.CLOSE, fields[1]);
                break;
            case "changeTwiceOn":
                listener.actOn(ListenerAction.CHANGE_TWICE, fields[1]);
                break;
            case "startOn":
                listener.actOn(ListenerAction.START, fields[1]);
                break;
            case "uncaughtHandler":
                Thread.setDefaultUncaughtExceptionHandler((thread, thrown) ->
                        say("uncaught", thread.getName(), thrown.toString()));
                break;
            case "holdStop":
                listener.holdStop(true);
                break;
            case "releaseStop":
                listener.holdStop(false);
                break;
            case "exitAfter":
                exitAfter(Long.parseLong(fields[1]), Integer.parseInt(fields[2]));
                break;
            case "startThenExitAfter":
                start(device, fields);
                exitAfter(Long.parseLong(fields[3]), Integer.parseInt(fields[4]));
                break;
            case "frame":
                openFrame();
                say("frame", "open");
                break;
            case "property":
                System.setProperty(fields[1], fields[2]);
                say("property", fields[1]);
                break;
            case "clearProperty":
                System.clearProperty(fields[1]);
                say("property", fields[1]);
                break;
            default:
                throw new IllegalArgumentException("no such verb");
        }
    }

    /** Dispose and close, each from a thread of its own, let go at the same moment. */
    private static void race(HapticDevice device) throws InterruptedException {
        CountDownLatch go = new CountDownLatch(1);
        Thread disposing = racer(go, "dispose", () -> {
            device.dispose();
            say("disposing");
        });
        Thread closing = racer(go, "close", () -> {
            device.close();
            say("closed");
        });
        go.countDown();
        disposing.join();
        closing.join();
    }

    private static Thread racer(CountDownLatch go, String verb, Runnable call) {
        Thread racer = new Thread(() -> {
            try {
                go.await();
                call.run();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            } catch (RuntimeException refused) {
                sayRefused(verb, refused);
            }
        }, "shell-" + verb);
        racer.start();
        return racer;
    }

    private static void exitAfter(long delay, int status) {
        Thread exiting = new Thread(() -> {
            try {
                Thread.sleep(delay);
            } catch (InterruptedException e) {
                return;
            }
            System.exit(status);
        }, "shell-exit");
        exiting.setDaemon(true);
        exiting.start();
    }

    private static void send(HapticDevice device, String[] fields) throws InterruptedException {
        device.send(fields[1], fields[2], Integer.parseInt(fields[3]));
        say("sent", fields[3]);
    }

    /** A window of the host's own beside the device's, as a Swing application has. */
    private static void openFrame() throws InterruptedException {
        try {
            SwingUtilities.invokeAndWait(() -> {
                JFrame frame = new JFrame(FRAME_TITLE);
                frame.setSize(FRAME_SIZE, FRAME_SIZE);
                frame.setVisible(true);
            });
        } catch (InvocationTargetException failed) {
            throw new IllegalStateException(failed.getCause());
        }
    }

    private static void start(HapticDevice device, String[] fields) {
        boolean started = device.start(Integer.parseInt(fields[1]), Integer.parseInt(fields[2]));
        say("started", Boolean.toString(started));
    }

    private static void sayRefused(String verb, RuntimeException refused) {
        say("refused", verb, refused.getClass().getSimpleName(),
                String.valueOf(refused.getMessage()));
    }

    static void say(String... fields) {
        System.out.println(String.join(FIELD_SEPARATOR, fields));
    }
}
