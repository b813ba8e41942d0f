package palpix.screenshot;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.StringWriter;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;
import palpix.hosttest.TestSettings;

/**
 * An example of the README taken as printed, the first Java block after a heading, compiled for
 * the oldest JDK it runs on, with every lint warning an error.
 */
final class ReadmeExample {
    private static final String FENCE = "```";
    private static final Pattern CLASS = Pattern.compile("public class (\\w+)");

    /** The example's text. */
    final String source;
    /** Its public class, the one to run. */
    final String mainClass;
    /** Where its classes are. */
    final Path classes;

    private ReadmeExample(String source, String mainClass, Path classes) {
        this.source = source;
        this.mainClass = mainClass;
        this.classes = classes;
    }

    /** The example after the heading, compiled into a folder of the test's work folder. */
    static ReadmeExample compiled(String heading, String folder) throws IOException {
        String source = javaBlockAfter(Files.readString(TestSettings.readme()), heading);
        String mainClass = group(CLASS, source);
        Path work = Files.createDirectories(TestSettings.workDir().resolve(folder));
        Path file = work.resolve(mainClass + ".java");
        Files.writeString(file, source);
        compile(file, work);
        return new ReadmeExample(source, mainClass, work);
    }

    /** The first group of the pattern in the example; fails the test when it has none. */
    static String group(Pattern pattern, String text) {
        Matcher match = pattern.matcher(text);
        assertTrue(match.find(), pattern + " in the example");
        return match.group(1);
    }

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
}
