package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.StringWriter;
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
 * The README's Swing example, taken as printed, compiled for the oldest JDK it runs on, and run
 * on a desktop: it feels a touch, and closing its panel as a user does ends the session and then
 * the JVM, quietly.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class SwingExampleTest {
    private static final String SECTION = "## Using palpix from Swing";
    private static final String FENCE = "```";
    private static final Pattern CLASS = Pattern.compile("public class (\\w+)");
    private static final Pattern TITLE = Pattern.compile("new JFrame\\(\"([^\"]+)\"\\)");
    private static final String TOUCH = "Touch[shapeId=1, touching=true]";

    @Test
    void theReadmesSwingExampleRunsAsPrinted() throws Exception {
        String example = javaBlockAfter(Files.readString(TestSettings.readme()), SECTION);
        String main = group(CLASS, example);
        Path work = Files.createDirectories(TestSettings.workDir().resolve("swing-example"));
        Path source = work.resolve(main + ".java");
        Files.writeString(source, example);
        compile(source, work);

        try (ChildProcess panel = ChildProcess.hostShell(List.of(
                ChildProcess.CLASS_PATH_NATIVE_ACCESS, "-cp",
                work + ":" + TestSettings.hostClassPath(), main), Map.of())) {
            panel.awaitLine(TOUCH::equals, "a touch, on the event dispatch thread");
            String title = group(TITLE, example);
            XWindow.awaitNamed(title).awaitGeometry(g -> g.viewable, "the panel shown");
            XWindow.run("wmctrl", "-c", title);
            panel.assertEndedWith(0);
            List<String> out = panel.stdout();
            assertEquals("Stopped[cause=CLOSED]", out.get(out.size() - 1), panel.transcript());
            assertEquals(List.of(), panel.stderr(), panel.transcript());
        }
    }

    /** The first fenced Java block after the heading. */
    private static String javaBlockAfter(String readme, String heading) {
        int section = readme.indexOf("\n" + heading + "\n");
        assertTrue(section >= 0, "the README has no \"" + heading + "\"");
        int open = readme.indexOf("\n" + FENCE + "java\n", section);
        assertTrue(open >= 0, "no Java block after \"" + heading + "\"");
        int start = open + FENCE.length() + "java\n".length() + 1;
        int end = readme.indexOf("\n" + FENCE + "\n", start);
        return readme.substring(start, end + 1);
    }

    private static void compile(Path source, Path classes) {
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        StringWriter messages = new StringWriter();
        boolean compiled = javac.getTask(messages, null, null, List.of("--release", "17",
                "-Xlint:all", "-Werror", "-cp", TestSettings.hostClassPath(), "-d",
                classes.toString()), null,
                javac.getStandardFileManager(null, null, null).getJavaFileObjects(source))
                .call();
        assertTrue(compiled, "the README's example does not compile as printed:\n" + messages);
    }

    private static String group(Pattern pattern, String text) {
        Matcher match = pattern.matcher(text);
        assertTrue(match.find(), pattern + " in the example");
        return match.group(1);
    }
}
