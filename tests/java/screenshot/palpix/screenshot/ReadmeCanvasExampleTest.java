package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;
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
    private static final Pattern JAVA_BLOCK = Pattern.compile("```java\n(.*?)```", Pattern.DOTALL);
    private static final Pattern CLASS_NAME = Pattern.compile("public class (\\w+)");
    private static final String FRAME_TITLE = "Feel it";
    private static final Pattern FIRST_FRAME =
            Pattern.compile("WindowShown\\[x=\\d+, y=\\d+, width=400, height=400\\]");

    @Test
    void theExampleShowsTheWorkspaceInItsFrameAndEndsWithIt() throws Exception {
        String example = exampleOf(Files.readString(TestSettings.readme()));
        Matcher name = CLASS_NAME.matcher(example);
        assertTrue(name.find(), "the example has no public class");
        Path dir = Files.createDirectories(TestSettings.workDir().resolve("readme-canvas"));
        Path source = dir.resolve(name.group(1) + ".java");
        Files.writeString(source, example);
        Path classes = Files.createDirectories(dir.resolve("classes"));
        compile(source, classes);

        try (ChildProcess app = ChildProcess.hostShell(List.of(
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                classes + ":" + TestSettings.hostClassPath(), name.group(1)), Map.of())) {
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

    /** The first Java block after the section's heading. */
    private static String exampleOf(String readme) {
        int section = readme.indexOf(SECTION);
        assertTrue(section >= 0, "the README has no \"" + SECTION + "\"");
        Matcher block = JAVA_BLOCK.matcher(readme);
        assertTrue(block.find(section), "no Java block in \"" + SECTION + "\"");
        return block.group(1);
    }

    private static void compile(Path source, Path classes) {
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        ByteArrayOutputStream errors = new ByteArrayOutputStream();
        int status = javac.run(null, null, errors, "--release", "17", "-Xlint:all", "-Werror",
                "-cp", TestSettings.hostClassPath(), "-d", classes.toString(), source.toString());
        assertEquals(0, status, "javac: " + errors.toString(StandardCharsets.UTF_8));
    }
}
