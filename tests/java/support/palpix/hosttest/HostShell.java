package palpix.hosttest;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticListener;

/**
 * A host application driven line by line from standard input, for tests that run it as a child
 * JVM. Fields are separated by tabs:
 *
 * <pre>
 *   start W H              -> started true|false
 *   send COMMAND ARGS ID   -> sent ID
 *   dispose                -> disposing
 *   any refused call       -> refused VERB EXCEPTION MESSAGE
 * </pre>
 *
 * Every report prints as "report COMMAND ARGS ID" the moment it arrives. The shell ends at the end
 * of its input, unless the device thread keeps it alive.
 */
public final class HostShell {
    static final String FIELD_SEPARATOR = "\t";

    private HostShell() {}

    /** Prints each report on the device thread. */
    private static final class PrintingListener extends HapticListener {
        @Override
        public void addMessage(String command, String args, int ID) {
            say("report", command, args, Integer.toString(ID));
        }
    }

    public static void main(String[] arguments) throws IOException, InterruptedException {
        HapticDevice device = new HapticDevice(new PrintingListener());
        BufferedReader input =
                new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = input.readLine()) != null; ) {
            String[] fields = line.split(FIELD_SEPARATOR, -1);
            try {
                run(device, fields);
            } catch (RuntimeException refused) {
                say("refused", fields[0], refused.getClass().getSimpleName(),
                        String.valueOf(refused.getMessage()));
            }
        }
    }

    private static void run(HapticDevice device, String[] fields) throws InterruptedException {
        switch (fields[0]) {
            case "start":
                boolean started =
                        device.start(Integer.parseInt(fields[1]), Integer.parseInt(fields[2]));
                say("started", Boolean.toString(started));
                break;
            case "send":
                device.send(fields[1], fields[2], Integer.parseInt(fields[3]));
                say("sent", fields[3]);
                break;
            case "dispose":
                device.dispose();
                say("disposing");
                break;
            default:
                throw new IllegalArgumentException("no such verb");
        }
    }

    static void say(String... fields) {
        System.out.println(String.join(FIELD_SEPARATOR, fields));
    }
}
