package palpix.hosttest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/** The real X pointer, moved and pressed on the test's display by xdotool. */
public final class Xdotool {
    public static final String WINDOW_NAME = "Haptic Device Window";

    private Xdotool() {}

    /** Runs xdotool with these arguments; its standard output. Fails the test if it fails. */
    public static String run(String... arguments) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of("xdotool"));
        command.addAll(List.of(arguments));
        Process tool = new ProcessBuilder(command).redirectErrorStream(true).start();
        if (!tool.waitFor(ChildProcess.DEADLINE, TimeUnit.SECONDS)) {
            tool.destroyForcibly();
            fail(String.join(" ", command) + " did not end");
        }
        String output = new String(tool.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, tool.exitValue(), String.join(" ", command) + ": " + output);
        return output;
    }

    /** Moves the pointer to a point of the window [pixels from its upper left corner]. */
    public static void moveTo(String window, int x, int y)
            throws IOException, InterruptedException {
        run("mousemove", "--window", window, Integer.toString(x), Integer.toString(y));
    }
}
