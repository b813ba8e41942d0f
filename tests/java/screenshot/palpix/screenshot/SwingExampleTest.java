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
 * The README's Swing example, taken as printed, compiled for the oldest JDK it runs on, and run
 * on a desktop: it feels a touch, and closing its panel as a user does ends the session and then
 * the JVM, quietly.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class SwingExampleTest {
    private static final String SECTION = "## Using palpix from Swing";
    private static final Pattern TITLE = Pattern.compile("new JFrame\\(\"([^\"]+)\"\\)");
    private static final String TOUCH = "Touch[shapeId=1, touching=true]";

    @Test
    void theReadmesSwingExampleRunsAsPrinted() throws Exception {
        ReadmeExample example = ReadmeExample.compiled(SECTION, "swing-example");

        try (ChildProcess panel = ChildProcess.hostShell(List.of(
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                example.classes + ":" + TestSettings.hostClassPath(), example.mainClass),
                Map.of())) {
            panel.awaitLine(TOUCH::equals, "a touch, on the event dispatch thread");
            String title = ReadmeExample.group(TITLE, example.source);
            XWindow.awaitNamed(title).awaitGeometry(g -> g.viewable, "the panel shown");
            XWindow.run("wmctrl", "-c", title);
            panel.assertEndedWith(0);
            List<String> out = panel.stdout();
            assertEquals("Stopped[cause=CLOSED]", out.get(out.size() - 1), panel.transcript());
            assertEquals(List.of(), panel.stderr(), panel.transcript());
        }
    }
}
