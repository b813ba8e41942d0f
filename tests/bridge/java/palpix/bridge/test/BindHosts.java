package palpix.bridge.test;

import palpix.haptics.HapticListener;

/**
 * Hosts that break the contract at one field each, every earlier field being right,
 * so that binding gets as far as that field. Their listener prints what reaches it.
 */
public final class BindHosts {
    private BindHosts() {}

    public static class NoInitFailed {
        public boolean initDone, dispose, messageReady;
        public String command, args;
        public int ID;
        public HapticListener hapticListener = new PrintingListener();
    }

    public static class NoInitDone {
        public boolean initFailed, dispose, messageReady;
        public String command, args;
        public int ID;
        public HapticListener hapticListener = new PrintingListener();
    }

    public static class DisposeAsInt {
        public boolean initFailed, initDone, messageReady;
        public int dispose;
        public String command, args;
        public int ID;
        public HapticListener hapticListener = new PrintingListener();
    }

    public static class NoMessageReady {
        public boolean initFailed, initDone, dispose;
        public String command, args;
        public int ID;
        public HapticListener hapticListener = new PrintingListener();
    }

    public static class CommandAsObject {
        public boolean initFailed, initDone, dispose, messageReady;
        public Object command;
        public String args;
        public int ID;
        public HapticListener hapticListener = new PrintingListener();
    }

    public static class NoArgs {
        public boolean initFailed, initDone, dispose, messageReady;
        public String command;
        public int ID;
        public HapticListener hapticListener = new PrintingListener();
    }

    public static class IdAsLong {
        public boolean initFailed, initDone, dispose, messageReady;
        public String command, args;
        public long ID;
        public HapticListener hapticListener = new PrintingListener();
    }

    public static class NoListener {
        public boolean initFailed, initDone, dispose, messageReady;
        public String command, args;
        public int ID;
    }

    public static class ListenerAsObject {
        public boolean initFailed, initDone, dispose, messageReady;
        public String command, args;
        public int ID;
        public Object hapticListener = new PrintingListener();
    }

    public static class NullListener {
        public boolean initFailed, initDone, dispose, messageReady;
        public String command, args;
        public int ID;
        public HapticListener hapticListener;
    }

    /** The whole contract: binding succeeds. */
    public static class Complete {
        public boolean initFailed, initDone, dispose, messageReady;
        public String command, args;
        public int ID;
        public HapticListener hapticListener = new PrintingListener();
    }
}
