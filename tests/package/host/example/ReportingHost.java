package example;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import palpix.haptics.HapticDevice;
import palpix.haptics.HapticListener;

/**
 * A host application compiled against the installed palpix-host.jar: prints each report as
 * "report COMMAND ARGS ID", waits for the simulated stylus to touch the sphere, and disposes.
 * The process then ends with status 255 after "stop", the device's orderly end.
 */
public final class ReportingHost extends HapticListener {
    private static final int WINDOW_SIZE = 300; // [pixels]
    /** A hang guard: the built-in stroke touches the sphere in well under a second [s]. */
    private static final long TOUCH_WAIT = 20;
    private static final int FAILURE_STATUS = 1;

    private final CountDownLatch touched = new CountDownLatch(1);

    @Override
    public void addMessage(String command, String args, int ID) {
        System.out.println("report " + command + " " + args + " " + ID);
        if (command.equals("touch") && args.equals("yes")) {
            touched.countDown();
        }
    }

    public static void main(String[] arguments) throws InterruptedException {
        ReportingHost host = new ReportingHost();
        HapticDevice device = new HapticDevice(host);
        if (!device.start(WINDOW_SIZE, WINDOW_SIZE)) {
            System.err.println("ReportingHost: the haptic device did not start");
            System.exit(FAILURE_STATUS);
        }
        if (!host.touched.await(TOUCH_WAIT, TimeUnit.SECONDS)) {
            System.err.println("ReportingHost: no touch within " + TOUCH_WAIT + " s");
        }
        device.dispose();
    }
}
