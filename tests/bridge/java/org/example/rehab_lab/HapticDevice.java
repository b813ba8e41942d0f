package org.example.rehab_lab;

/** A host in a package of its own, for the library built for that package. */
public class HapticDevice {
    public boolean initFailed;
    public boolean initDone;
    public boolean dispose;
    public boolean messageReady;
    public String command = "";
    public String args = "";
    public int ID;
    public HapticListener hapticListener;

    public native void init(int width, int height);

    /** Loads a library for this class's loader, where init is then looked up. */
    public static void load(String library) {
        System.load(library);
    }
}
