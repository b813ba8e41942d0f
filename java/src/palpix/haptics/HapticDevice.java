package palpix.haptics;

import java.util.Objects;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;

/**
 * The haptic workspace: one window whose single shape, a sphere or a square, can also be felt on
 * the haptic device. Reports arrive at the {@link HapticListener} given at construction.
 *
 * <pre>{@code
 * HapticDevice device = new HapticDevice(listener);
 * if (!device.start(400, 400)) return;      // no device: the listener got "stop"
 * device.send("change", "square", 1);       // switch the shape
 * device.dispose();                         // the process ends, status 255
 * }</pre>
 *
 * <p>Threads: {@link #start} runs the native library on a thread of its own, the device thread
 * ("palpix-device"), which opens the window and then draws, renders and reports until the
 * process ends; every {@link HapticListener#addMessage} runs on it. The device thread is not a
 * daemon: like a window toolkit's event thread, it keeps the process alive after {@code main}
 * returns, until {@link #dispose} or until the window is closed. Any other thread may call
 * {@link #send} and {@link #dispose}; the listener must not (it would block the device thread).
 *
 * <p>The process ends, with exit status 255, within a frame of {@link #dispose} (within 50 ms
 * when the window is hidden), once the listener has received "stop" and "Haptic device disposed"
 * has been printed on standard error. It ends with status 255 too, after "stop" and one line on
 * standard error, when the window system fails (the X connection is lost, the window is destroyed
 * by another client), and after a line on standard error on any failure of the library to talk
 * to this object or to the listener (a listener that throws, for one). Java shutdown hooks do not
 * run then. Closing the window ends the process with status 0, without "stop". Any thread may
 * end the process itself at any moment, {@code System.exit(n)} for one: it ends with status n.
 *
 * <p>The fields below are the contract with the native library, which finds them by name. Both
 * sides touch them only while holding this object's monitor.
 */
public class HapticDevice {
    /** The native library, found on {@code java.library.path}. */
    public static final String LIBRARY_NAME = "palpix_haptics";
    /** Longest command word, in bytes of modified UTF-8: the library keeps 32 with the NUL. */
    public static final int MAX_COMMAND_BYTES = 31;
    /** Longest argument text, in bytes of modified UTF-8: the library keeps 64 with the NUL. */
    public static final int MAX_ARGS_BYTES = 63;

    /** How long one wait lasts before the waiter looks again [ms]: no notify is relied upon. */
    private static final long WAIT_SLICE = 50;
    /** How long a failed start may take to deliver its "stop" and return [ms]. */
    private static final long FAILED_START_JOIN = 5000;
    /** How long {@link #start} waits for the library's answer [s]. */
    public static final long START_DEADLINE_SECONDS = 10;
    private static final String DEVICE_THREAD_NAME = "palpix-device";
    private static final String START_WATCHER_NAME = "palpix-start-watcher";
    private static final String UNANSWERED_DESCRIPTION =
            "unusable: its start got no answer within " + START_DEADLINE_SECONDS + " s";

    /** Guarded by the class: the library is loaded once per process, at the first start. */
    private static boolean libraryLoaded;
    /**
     * The device thread of the last start in this process, of any device; guarded by the class.
     * The library keeps one binding to its host, so no start runs while an earlier start's
     * thread is still in it.
     */
    private static Thread libraryThread;

    // The contract, guarded by this object's monitor.
    /** Set by the library when the device failed to open. */
    boolean initFailed;
    /** Set by the library once the start-up handshake is complete. */
    boolean initDone;
    /** Set here to end the process; cleared by the library. */
    boolean dispose;
    /** Set here when command, args and ID hold a command; cleared by the library as it takes it. */
    boolean messageReady;
    /** The pending command's word. */
    String command = "";
    /** The pending command's argument text. */
    String args = "";
    /** The pending command's id. */
    int ID;
    /** Read once by the library, when the device thread starts. */
    HapticListener hapticListener;

    /** Where this host is in its life; guarded by this object's monitor. */
    private State state = State.NEW;
    /** What ended the device thread before the handshake; guarded by this object's monitor. */
    private Throwable startFailure;
    /**
     * Set when a start got no answer in time. Read without the monitor, which the library may
     * then hold for good.
     */
    private volatile boolean unanswered;

    private enum State {
        NEW("not started"),
        STARTING("starting"),
        RUNNING("already running"),
        FAILED("not running: it failed to start"),
        DISPOSED("disposed");

        final String description;

        State(String description) {
            this.description = description;
        }
    }

    /**
     * @param listener receives every report, on the device thread
     * @throws NullPointerException if {@code listener} is null
     */
    public HapticDevice(HapticListener listener) {
        hapticListener = Objects.requireNonNull(listener, "the HapticListener must not be null");
    }

    /** Runs on the device thread: returns only after a failed start. */
    native void init(int width, int height);

    /**
     * Opens the haptic device and, when it opened, the window of the given size; waits for the
     * outcome. Loads the native library first if this process has not yet done so. After a
     * failed start the listener has received "stop" when this returns (unless the listener
     * takes more than 5 s over it), and start may be tried again. The wait is not cut by an
     * interrupt (the thread's interrupt status is kept) but ends after {@value
     * #START_DEADLINE_SECONDS} s without an answer: then this throws, the device is unusable,
     * and since its device thread is still in the library no other device can start either.
     *
     * @param width the window's width [pixels]
     * @param height the window's height [pixels]
     * @return true when the device started; false when it did not open
     * @throws IllegalArgumentException if a size is not positive
     * @throws IllegalStateException if this device was already started or disposed, if the
     *     device thread of an earlier start, of this device or another, is still in the library
     *     (running, or a failed start's listener still busy with "stop"), or if the device
     *     thread failed before it could answer (the cause says why), or if the library gave no
     *     answer within {@value #START_DEADLINE_SECONDS} s
     * @throws UnsatisfiedLinkError if the native library cannot be loaded
     */
    public boolean start(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException(
                    "window size must be positive, not " + width + " x " + height);
        }
        checkAnswered();
        loadLibrary();
        Thread thread;
        synchronized (this) {
            settleAnswer();
            if (state != State.NEW && state != State.FAILED) {
                throw new IllegalStateException("the device is " + state.description);
            }
            thread = new Thread(() -> runDevice(width, height), DEVICE_THREAD_NAME);
            claimLibrary(thread);
            state = State.STARTING;
            initFailed = false;
            initDone = false;
            startFailure = null;
            try {
                thread.start();
            } catch (Error failure) {
                // No native thread could be made: nothing entered the library.
                state = State.FAILED;
                releaseLibrary(thread);
                throw failure;
            }
        }
        // The library holds this object's monitor while it opens the device, so a wait on the
        // monitor could not end at a deadline: a watcher waits there instead, and this thread
        // waits for the watcher.
        CountDownLatch answered = new CountDownLatch(1);
        Thread watcher = new Thread(() -> awaitAnswer(answered), START_WATCHER_NAME);
        watcher.setDaemon(true);
        watcher.start();
        boolean interrupted = awaitLatch(answered);
        if (answered.getCount() > 0) {
            // The device thread stays in the library, so no later start can bind to it.
            unanswered = true;
            if (interrupted) Thread.currentThread().interrupt();
            throw new IllegalStateException("the library did not answer within "
                    + START_DEADLINE_SECONDS + " s (the device is still opening, or its opening"
                    + " blocks); this device is unusable, and no other can start in this process");
        }
        boolean started;
        synchronized (this) {
            if (!initDone) {
                throw new IllegalStateException(
                        "the device thread ended before the device answered", startFailure);
            }
            started = !initFailed;
        }
        if (!started) {
            // The library reports "stop" after it has released the monitor, then returns.
            interrupted |= awaitEnd(thread);
        }
        if (interrupted) Thread.currentThread().interrupt();
        return started;
    }

    /**
     * Hands a command to the device; the next frame takes it. Waits while an earlier command is
     * still pending, so no command is lost. The one command acted upon is "change" with "circle"
     * or "square", which switches the shape; others are taken and ignored. A command sent before
     * {@link #start} is taken by the first frame.
     *
     * @param command the word, at most {@value #MAX_COMMAND_BYTES} bytes of modified UTF-8
     * @param args the argument text, at most {@value #MAX_ARGS_BYTES} bytes of modified UTF-8
     * @param id an integer passed along with the command
     * @throws NullPointerException if {@code command} or {@code args} is null
     * @throws IllegalArgumentException if a text is too long (ASCII takes one byte a character;
     *     U+0000 and U+0080 to U+07FF two, other characters three, a surrogate pair six)
     * @throws IllegalStateException if the device failed to start, its start got no answer in
     *     time, or it has been disposed
     * @throws InterruptedException if interrupted while waiting for the pending command
     */
    public void send(String command, String args, int id) throws InterruptedException {
        Objects.requireNonNull(command, "command must not be null");
        Objects.requireNonNull(args, "args must not be null");
        checkLength("command", command, MAX_COMMAND_BYTES);
        checkLength("args", args, MAX_ARGS_BYTES);
        checkAnswered();
        synchronized (this) {
            settleAnswer();
            while (messageReady && acceptsCommands()) wait(WAIT_SLICE);
            if (!acceptsCommands()) {
                throw new IllegalStateException("the device is " + state.description);
            }
            this.command = command;
            this.args = args;
            this.ID = id;
            messageReady = true;
        }
    }

    /**
     * Asks the device to end. Returns at once; at its next frame the device thread sends "stop"
     * to the listener, prints "Haptic device disposed" on standard error and ends the process
     * with status 255. A command still pending then is not taken.
     *
     * @throws IllegalStateException if the device is not running (or its start got no answer in
     *     time)
     */
    public void dispose() {
        checkAnswered();
        synchronized (this) {
            settleAnswer();
            if (state != State.RUNNING) {
                throw new IllegalStateException("the device is " + state.description);
            }
            state = State.DISPOSED;
            dispose = true;
        }
    }

    /** The watcher: waits on the monitor for the handshake or the device thread's failure. */
    private void awaitAnswer(CountDownLatch answered) {
        synchronized (this) {
            while (!initDone && startFailure == null) {
                try {
                    wait(WAIT_SLICE);
                } catch (InterruptedException e) {
                    return; // nobody interrupts the watcher; the start then reports no answer
                }
            }
            settleAnswer();
        }
        answered.countDown();
    }

    /** Waits at most START_DEADLINE_SECONDS for the latch; returns whether an interrupt came. */
    private static boolean awaitLatch(CountDownLatch latch) {
        return awaitThroughInterrupts(TimeUnit.SECONDS.toNanos(START_DEADLINE_SECONDS),
                () -> latch.getCount() == 0, left -> latch.await(left, TimeUnit.NANOSECONDS));
    }

    /** Refuses every call on a device whose start got no answer; needs no monitor. */
    private void checkAnswered() {
        if (unanswered) throw new IllegalStateException("the device is " + UNANSWERED_DESCRIPTION);
    }

    /** Joins the thread, at most FAILED_START_JOIN; returns whether an interrupt came. */
    private static boolean awaitEnd(Thread thread) {
        return awaitThroughInterrupts(TimeUnit.MILLISECONDS.toNanos(FAILED_START_JOIN),
                () -> !thread.isAlive(), left -> TimeUnit.NANOSECONDS.timedJoin(thread, left));
    }

    /** One wait of at most the given time [ns], which an interrupt may cut short. */
    private interface TimedWait {
        void await(long timeout) throws InterruptedException;
    }

    /**
     * Waits until {@code done}, at most {@code timeout} [ns], going on through interrupts;
     * returns whether an interrupt came.
     */
    private static boolean awaitThroughInterrupts(long timeout, BooleanSupplier done,
            TimedWait wait) {
        long deadline = System.nanoTime() + timeout;
        boolean interrupted = false;
        while (!done.getAsBoolean()) {
            long left = deadline - System.nanoTime(); // [ns]
            if (left <= 0) break;
            try {
                wait.await(left);
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        return interrupted;
    }

    private void runDevice(int width, int height) {
        try {
            init(width, height);
        } catch (Throwable failure) {
            synchronized (this) {
                startFailure = failure;
                notifyAll();
            }
        }
    }

    /**
     * Takes the library's answer into the state once it is there: whoever holds the monitor
     * first after the handshake (the library's "stop" of a failed start comes after it). Guarded
     * by this object's monitor.
     */
    private void settleAnswer() {
        if (state == State.STARTING && (initDone || startFailure != null)) {
            state = initDone && !initFailed ? State.RUNNING : State.FAILED;
        }
    }

    /** Guarded by this object's monitor. */
    private boolean acceptsCommands() {
        return state != State.FAILED && state != State.DISPOSED;
    }

    private static void checkLength(String what, String text, int maxBytes) {
        int bytes = ModifiedUtf8.length(text);
        if (bytes > maxBytes) {
            throw new IllegalArgumentException(what + " takes " + bytes
                    + " bytes of modified UTF-8, more than the " + maxBytes + " that fit: \""
                    + text + "\"");
        }
    }

    /** Makes {@code thread}, not yet started, the library's one device thread. */
    private static synchronized void claimLibrary(Thread thread) {
        // A claimed thread counts from before it starts until it has ended.
        if (libraryThread != null && libraryThread.getState() != Thread.State.TERMINATED) {
            throw new IllegalStateException(
                    "the device thread of an earlier start is still in the library");
        }
        libraryThread = thread;
    }

    private static synchronized void releaseLibrary(Thread thread) {
        if (libraryThread == thread) libraryThread = null;
    }

    private static synchronized void loadLibrary() {
        if (libraryLoaded) return;
        System.loadLibrary(LIBRARY_NAME);
        libraryLoaded = true;
    }

    /**
     * A device whose reports reach {@code listener} as typed events, so that a lambda will do.
     *
     * @param listener receives every report as a {@link HapticEvent}, on the device thread
     * @return a device not yet started
     * @throws NullPointerException if {@code listener} is null
     */
    public static HapticDevice withEvents(HapticEventListener listener) {
        return new HapticDevice(HapticEventListener.asHapticListener(listener));
    }

    /**
     * Switches the shape: {@link #send} of "change" with the shape's {@linkplain Shape#word
     * word}, with the same waits and exceptions.
     *
     * @param shape the shape to show and render
     * @param id an integer passed along with the command
     * @throws NullPointerException if {@code shape} is null
     * @throws InterruptedException if interrupted while waiting for the pending command
     */
    public void change(Shape shape, int id) throws InterruptedException {
        send("change", Objects.requireNonNull(shape, "shape must not be null").word(), id);
    }
}
