package palpix.hosttest;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

/** The real X pointer, moved and pressed on the test's display by xdotool. */
public final class Xdotool {
    public static final String WINDOW_NAME = "Haptic Device Window";

    private Xdotool() {}

    /** Runs xdotool with these arguments; its standard output. Fails the test if it fails. */
    public static String run(String... arguments) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of("xdotool"));
        command.addAll(List.of(arguments));
        return XWindow.run(command.toArray(new String[0]));
    }

    /** Moves the pointer to a point of the window [pixels from its upper left corner]. */
    public static void moveTo(String window, int x, int y)
            throws IOException, InterruptedException {
        run("mousemove", "--window", window, Integer.toString(x), Integer.toString(y));
    }
}
