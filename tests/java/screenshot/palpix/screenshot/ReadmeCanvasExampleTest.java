package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.TestSettings;
import palpix.hosttest.XWindow;

/**
 * The README's example of the workspace inside an application's window, compiled as printed for
 * the oldest JDK it runs on and run under a window manager: its frame shows, the stylus touches
 * the sphere in it, and the manager's close of the frame ends the session as the window's close;
 * main has returned, so the JVM then ends by itself.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class ReadmeCanvasExampleTest {
    private static final String SECTION = "## The workspace inside your window";
    private static final String FRAME_TITLE = "Feel it";
    private static final Pattern FIRST_FRAME =
            Pattern.compile("WindowShown\\[x=\\d+, y=\\d+, width=400, height=400\\]");

    @Test
    void theExampleShowsTheWorkspaceInItsFrameAndEndsWithIt() throws Exception {
        ReadmeExample example = ReadmeExample.compiled(SECTION, "readme-canvas");

        try (ChildProcess app = ChildProcess.hostShell(List.of(
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                example.classes + ":" + TestSettings.hostClassPath(), example.mainClass),
                Map.of())) {
            // The canvas's place on the screen, and its size.
            app.awaitLine(line -> FIRST_FRAME.matcher(line).matches(), "the first frame");
            app.awaitLine("Touch[shapeId=1, touching=true]"::equals, "a touch of the sphere");
            XWindow frame = XWindow.awaitOwnedBy(app.pid(), FRAME_TITLE);
            XWindow.run("wmctrl", "-i", "-c", frame.id);
            app.awaitLine("Stopped[cause=WINDOW_CLOSED]"::equals, "the window's stop");
            app.assertEndedWith(0);
            assertEquals(List.of(), app.stderr(), "standard error" + app.transcript());
        }
    }
}
