package palpix.pointer;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import palpix.hosttest.ChildProcess;
import palpix.hosttest.TestSettings;
import palpix.hosttest.Xdotool;

/**
 * The demo to play with, through its launcher: {@code --console --pointer --record --plot}. The
 * real pointer, moved and pressed by xdotool, strokes the sphere off its edge; a key switches the
 * shape and Enter ends the demo; the recording and its picture are written at the end.
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class PointerDemoTest {
    private static final String FIRST_FRAME = "report window.display ";
    private static final String HEADER = "time_ms,stylus_x,stylus_y,stylus_z,proxy_x,proxy_y,"
            + "proxy_z,force_x,force_y,force_z,shape";
    private static final int ROW = 250; // [pixels] the middle of the demo's 500 x 500 window
    private static final int PRESS_COLUMN = 300; // view x 0.2, over the sphere
    private static final int LAST_COLUMN = 450; // view x 0.8, past its edge
    private static final int DRAG_STRIDE = 5; // [pixels] a move
    private static final long DRAG_PAUSE = 20; // [ms] between moves
    private static final int PICTURE_WIDTH = 1200; // [pixels] palpix-plot's default size
    private static final int PICTURE_HEIGHT = 900;

    @Test
    void strokeTheSphereSwitchTheShapeAndPictureTheSession() throws Exception {
        Path recording = TestSettings.workDir().resolve("pointer-demo.csv");
        Path picture = TestSettings.workDir().resolve("pointer-demo.png");
        Files.deleteIfExists(recording);
        Files.deleteIfExists(picture);
        List<String> command = List.of(TestSettings.demoLauncher().toString(), "--check-jni",
                "--console", "--pointer", "--record", recording.toString(), "--plot",
                picture.toString());
        try (ChildProcess demo = ChildProcess.run(command,
                Map.of("PALPIX_JAVA", TestSettings.javaExecutable()))) {
            demo.awaitLine(line -> line.startsWith(FIRST_FRAME), "the first frame");
            String window = Xdotool.run("search", "--sync", "--name", Xdotool.WINDOW_NAME).trim();
            Xdotool.moveTo(window, PRESS_COLUMN, ROW);
            Xdotool.run("mousedown", "1");
            demo.awaitLine(line -> line.startsWith("report touch yes "), "touch");
            for (int column = PRESS_COLUMN; column <= LAST_COLUMN; column += DRAG_STRIDE) {
                Xdotool.moveTo(window, column, ROW);
                Thread.sleep(DRAG_PAUSE);
            }
            Xdotool.run("mouseup", "1");
            demo.awaitLine(line -> line.startsWith("report touch no "), "untouch");
            demo.tell("x"); // a key, then Enter
            demo.awaitLine("palpix-demo: sent change square 1"::equals, "the shape switched");
            demo.assertEndedWith(0);
            assertTrue(demo.stdout().contains("palpix-demo: recorded " + recording),
                    demo.transcript());
            assertTrue(demo.stdout().contains("palpix-demo: plotted " + picture),
                    demo.transcript());
        }

        List<String> steps = Files.readAllLines(recording);
        assertEquals(HEADER, steps.get(0));
        assertTrue(steps.stream().anyMatch(line -> !line.endsWith(",0") && !line.equals(HEADER)),
                "a step in contact with the shape");
        BufferedImage image = ImageIO.read(picture.toFile());
        assertEquals(PICTURE_WIDTH, image.getWidth());
        assertEquals(PICTURE_HEIGHT, image.getHeight());
    }
}
