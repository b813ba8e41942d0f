package palpix.haptics;

import java.awt.Canvas;
import java.util.Objects;
import java.util.Optional;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;

/**
 * The haptic workspace: one window whose single shape, a sphere or a square, can also be felt on
 * the haptic device. Reports arrive at the {@link HapticListener} given at construction.
 *
 * <pre>{@code
 * try (HapticDevice device = new HapticDevice(listener)) {
 *     if (!device.start(400, 400)) return;  // no device: the listener got "stop",
 *                                           // device.startFailure() says why
 *     device.send("change", "square", 1);   // switch the shape
 *     ...
 * }                                         // close(): the window goes, the app goes on
 * }</pre>
 *
 * <p>A session runs from a successful {@link #start} to its end. It ends, and the listener hears
 * "stop" with the cause as its args, when {@link #close} is called ("closed"), when the user
 * closes the window ("window-closed"), or when a report to the listener throws
 * ("listener-failed"; the exception is described on standard error). The application goes on
 * each time, and {@code start} opens a new session on this or another device: a new window, the
 * device opened afresh.
 *
 * <p>Threads: the native library runs on one thread of its own, the device thread
 * ("palpix-device"), which serves every session of the process in turn: it opens the window,
 * then draws, renders and reports until the session ends; every {@link HapticListener#addMessage}
 * runs on it. Between sessions it waits outside the library, as a daemon. While a session runs, a
 * thread "palpix-session" keeps the process alive after {@code main} returns, as a window
 * toolkit's event thread does, until the session ends. Any other thread may call {@link #send},
 * {@link #close} and {@link #dispose}; the listener must not (it would block the device thread;
 * {@code close} refuses it).
 *
 * <p>{@link #dispose} ends the whole process instead, with exit status 255, within a frame
 * (within 50 ms when the window is hidden), once the listener has received "stop" (empty args)
 * and "Haptic device disposed" has been printed on standard error; Java shutdown hooks do not run
 * then. The process ends with status 255 too, after "stop" ("window-system-failed") and one line
 * on standard error, when the window system fails (the X connection is lost, the window is
 * destroyed by another client). Any thread may end the process itself at any moment, {@code
 * System.exit(n)} for one: it ends with status n.
 *
 * <p>The package-private fields below are the contract with the native library, which finds them
 * by name. Both sides touch them only while holding this object's monitor.
 */
public final class HapticDevice implements AutoCloseable {
    /**
     * The native library: from the folders of the system property {@code palpix.library.path},
     * beside an installed palpix, from {@code java.library.path}, or else the copy in this jar.
     */
    public static final String LIBRARY_NAME = "palpix_haptics";
    /** Longest command word, in bytes of modified UTF-8: the library keeps 32 with the NUL. */
    public static final int MAX_COMMAND_BYTES = 31;
    /** Longest argument text, in bytes of modified UTF-8: the library keeps 64 with the NUL. */
    public static final int MAX_ARGS_BYTES = 63;
    /** How long {@link #start} waits for the library's answer [s]. */
    public static final long START_DEADLINE_SECONDS = 10;
    /** How long {@link #close} waits for the session to end [s]. */
    public static final long CLOSE_DEADLINE_SECONDS = 10;

    /** How long one wait lasts before the waiter looks again [ms]: no notify is relied upon. */
    private static final long WAIT_SLICE = 50;
    private static final long WAIT_SLICE_NANOS = TimeUnit.MILLISECONDS.toNanos(WAIT_SLICE);
    /** How long a failed start may take to deliver its "stop" and return [ms]. */
    private static final long FAILED_START_JOIN = 5000;
    private static final String DEVICE_THREAD_NAME = "palpix-device";
    private static final String SESSION_KEEPER_NAME = "palpix-session";
    private static final String START_WATCHER_NAME = "palpix-start-watcher";
    private static final String UNANSWERED_DESCRIPTION =
            "unusable: its start got no answer within " + START_DEADLINE_SECONDS + " s";

    /** Guarded by the class: the library is loaded once per process, at the first start. */
    private static boolean libraryLoaded;
    /**
     * The device whose session is in the library, from its start until the library returns to
     * Java; guarded by the class. The library keeps one binding to its host, so no start runs
     * while another is in it.
     */
    private static HapticDevice libraryUser;
    /** The one device thread of the process, made at the first start; guarded by the class. */
    private static Thread deviceThread;
    /** The sessions for the device thread to run, in turn. */
    private static final BlockingQueue<Runnable> sessions = new LinkedBlockingQueue<>();

    // The contract, guarded by this object's monitor.
    /** Set by the library when the device failed to open. */
    boolean initFailed;
    /** Set by the library once the start-up handshake is complete. */
    boolean initDone;
    /** Set here to end the process, or with closeRequested the session; cleared by the library. */
    boolean dispose;
    /** Set here when command, args and ID hold a command; cleared by the library as it takes it. */
    boolean messageReady;
    /** The pending command's word. */
    String command = "";
    /** The pending command's argument text. */
    String args = "";
    /** The pending command's id. */
    int ID;
    /** Read once by the library, when a session starts. */
    HapticListener hapticListener;
    /**
     * Set here with dispose to end the session only; set by the library once a session's end has
     * begun. Its presence tells the library that this host's sessions end without the process.
     */
    boolean closeRequested;
    /** Written by the library on a failed start: the word of a {@link StartFailure}. */
    String failureCause;
    /** Set here for a start in a canvas: the canvas's X window; 0 for a window of its own. */
    long canvasWindow;

    /** Where this host is in its life; written under this object's monitor, read without it. */
    private volatile State state = State.NEW;
    /** The library runs a session of this device; guarded by this object's monitor. */
    private boolean inLibrary;
    /** What ended the device thread's session before the handshake; guarded by the monitor. */
    private Throwable threadFailure;
    /** Why the last start did not start the device, or null; guarded by the monitor. */
    private StartFailure startFailureCause;
    /**
     * Set when a start got no answer in time. Read without the monitor, which the library may
     * then hold for good.
     */
    private volatile boolean unanswered;

    private enum State {
        NEW("not started"),
        STARTING("starting"),
        RUNNING("already running"),
        CLOSING("closing"),
        CLOSED("closed"),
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

    /** Runs on the device thread: returns once the session has ended, or its start failed. */
    native void init(int width, int height);

    /**
     * Opens the haptic device and, when it opened, the window of the given size; waits for the
     * outcome. Loads the native library first if this process has not yet done so. After a
     * failed start the listener has received "stop" when this returns (unless the listener
     * takes more than 5 s over it), {@link #startFailure} says why, and start may be tried
     * again; so it may after the session has ended. A start while a session's end has begun
     * (its listener may have heard "stop" already) waits for that end first, at most {@value
     * #CLOSE_DEADLINE_SECONDS} s. The waits are not cut by an interrupt (the thread's interrupt
     * status is kept); the wait for the library's answer ends after {@value
     * #START_DEADLINE_SECONDS} s without one: then this throws, the device is unusable, and since
     * the device thread is still in the library no other device can start either.
     *
     * @param width the window's width [pixels]
     * @param height the window's height [pixels]
     * @return true when the device started; false when it did not open
     * @throws IllegalArgumentException if a size is not positive
     * @throws IllegalStateException if this device is running, closing or disposed, if a session
     *     of this device or another is still in the library (running, or a failed start's
     *     listener still busy with "stop"), if the device thread failed before it could answer
     *     (the cause says why), or if the library gave no answer within {@value
     *     #START_DEADLINE_SECONDS} s
     * @throws UnsatisfiedLinkError if the native library cannot be loaded; the message lists
     *     every place tried and why each failed ({@link #startFailure} then says {@link
     *     StartFailure#LIBRARY_NOT_LOADED})
     */
    public boolean start(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException(
                    "window size must be positive, not " + width + " x " + height);
        }
        checkAnswered();
        // A session whose end has begun (its listener may have heard "stop" already) is let go.
        boolean interruptedBefore = awaitEndingSession();
        loadLibraryForStart();
        synchronized (this) {
            settleAnswer();
            if (state != State.NEW && state != State.FAILED && state != State.CLOSED) {
                if (interruptedBefore) Thread.currentThread().interrupt();
                throw new IllegalStateException("the device is " + seenState().description);
            }
            claimLibrary(this);
            state = State.STARTING;
            inLibrary = true;
            initFailed = false;
            initDone = false;
            failureCause = null;
            threadFailure = null;
            startFailureCause = null;
            try {
                new Thread(this::awaitSessionEnd, SESSION_KEEPER_NAME).start();
                runOnDeviceThread(() -> runSession(width, height));
            } catch (Error failure) {
                // No thread could be made: nothing entered the library.
                state = State.FAILED;
                inLibrary = false;
                releaseLibrary(this);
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
        boolean interrupted = awaitLatch(answered) | interruptedBefore;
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
                        "the device thread ended before the device answered", threadFailure);
            }
            started = !initFailed;
            if (!started) startFailureCause = StartFailure.ofWord(failureCause);
        }
        if (!started) {
            // The library reports "stop" after it has released the monitor, then returns.
            interrupted |= awaitLeft(TimeUnit.MILLISECONDS.toNanos(FAILED_START_JOIN));
        }
        if (interrupted) Thread.currentThread().interrupt();
        return started;
    }

    /**
     * Opens the haptic device and, when it opened, shows the workspace inside the canvas instead
     * of in a window of its own: the same shape, centred and round in the canvas at any size,
     * felt as it is drawn, with the same events ({@link HapticEvent.WindowShown} once the first
     * frame is on the screen). Otherwise as {@link #start(int, int)}, with the same waits, answer
     * and exceptions. The workspace has no window-manager decoration and no window of its own on
     * the desktop; the pointer and the keys stay the canvas's and its window's.
     *
     * <p>The canvas rules the session: resized, the view follows; hidden, or its frame
     * minimised, the session rests, as a hidden window's does; removed from its parent or its
     * frame disposed, the session ends, and the listener hears "stop" with "window-closed". The
     * application's own windows then decide when the JVM ends. Needs AWT on X11 (an X server or
     * XWayland); the canvas's native window is read on the calling thread.
     *
     * @param canvas a displayable canvas: added to a window that is shown or packed
     * @return true when the device started; false when it did not open
     * @throws NullPointerException if {@code canvas} is null
     * @throws IllegalStateException if the canvas is not displayable or AWT gives no native
     *     window for it, and as {@link #start(int, int)}
     * @throws UnsupportedOperationException if AWT does not run on X11 here (Wayland without
     *     XWayland, another system): no top-level window is opened instead
     * @throws UnsatisfiedLinkError as {@link #start(int, int)}
     */
    public boolean start(Canvas canvas) {
        Objects.requireNonNull(canvas, "the canvas must not be null");
        checkAnswered();
        loadLibraryForStart();
        long window = CanvasWindow.of(canvas);
        synchronized (this) {
            canvasWindow = window;
        }
        try {
            // The library reads the window as it binds, before it answers.
            return start(Math.max(1, canvas.getWidth()), Math.max(1, canvas.getHeight()));
        } finally {
            synchronized (this) {
                canvasWindow = 0;
            }
        }
    }

    /** Loads the native library; a failure is the start's, {@link StartFailure#LIBRARY_NOT_LOADED}. */
    private void loadLibraryForStart() {
        try {
            loadLibrary();
        } catch (UnsatisfiedLinkError notLoaded) {
            synchronized (this) {
                startFailureCause = StartFailure.LIBRARY_NOT_LOADED;
            }
            throw notLoaded;
        }
    }

    /**
     * Why the last {@link #start} of this device did not start it.
     *
     * @return the cause; empty when the last start started the device, or before the first
     */
    public synchronized Optional<StartFailure> startFailure() {
        return Optional.ofNullable(startFailureCause);
    }

    /**
     * Hands a command to the device; the next frame takes it. Waits while an earlier command is
     * still pending, so no command is lost while the session runs (one still pending when the
     * session ends is dropped). The one command acted upon is "change" with "circle" or
     * "square", which switches the shape; others are taken and ignored. A command sent before
     * the first {@link #start} is taken by the first frame.
     *
     * @param command the word, at most {@value #MAX_COMMAND_BYTES} bytes of modified UTF-8
     * @param args the argument text, at most {@value #MAX_ARGS_BYTES} bytes of modified UTF-8
     * @param id an integer passed along with the command
     * @throws NullPointerException if {@code command} or {@code args} is null
     * @throws IllegalArgumentException if a text is too long (ASCII takes one byte a character;
     *     U+0000 and U+0080 to U+07FF two, other characters three, a surrogate pair six)
     * @throws IllegalStateException if the device failed to start, its start got no answer in
     *     time, its session is ending or has ended, or it has been disposed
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
                throw new IllegalStateException("the device is " + seenState().description);
            }
            this.command = command;
            this.args = args;
            this.ID = id;
            messageReady = true;
        }
    }

    /**
     * Ends the session: the window closes, the haptic device is released, the listener hears
     * "stop" with "closed", and the device thread leaves the library. Returns once all of that
     * has happened, shown or hidden window alike; a command still pending is dropped. The process
     * goes on: {@code start} may open a new session, and the process ends as any Java process
     * does ({@code main} returning, {@code System.exit}), with its shutdown hooks.
     *
     * <p>Does nothing when no session runs: before the first start, after a failed start, a
     * second time, and after {@link #dispose} (the process is ending). A close during a start
     * waits for the start's answer first. The waits are not cut by an interrupt (the thread's
     * interrupt status is kept) but end after {@value #CLOSE_DEADLINE_SECONDS} s in all.
     *
     * @throws IllegalStateException if called on the device thread (from the listener, where it
     *     would wait for itself), if the device's start got no answer in time, or if the session
     *     did not end within {@value #CLOSE_DEADLINE_SECONDS} s
     */
    @Override
    public void close() {
        if (onDeviceThread()) {
            throw new IllegalStateException("close() was called on the device thread (from the"
                    + " listener), which it would wait for; call it from another thread");
        }
        checkAnswered();
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(CLOSE_DEADLINE_SECONDS);
        // The library may hold the monitor until it has opened the device: wait without it.
        boolean interrupted = awaitThroughInterrupts(deadline - System.nanoTime(),
                () -> state != State.STARTING || unanswered,
                left -> TimeUnit.NANOSECONDS.sleep(Math.min(left, WAIT_SLICE_NANOS)));
        try {
            checkAnswered();
            synchronized (this) {
                settleAnswer();
                if (state == State.STARTING) {
                    throw new IllegalStateException("the device's start got no answer within "
                            + CLOSE_DEADLINE_SECONDS + " s of the close");
                }
                if (state == State.RUNNING) {
                    state = State.CLOSING;
                    closeRequested = true;
                    dispose = true;
                } else if (state != State.CLOSING) {
                    return;
                }
            }
            interrupted |= awaitLeft(deadline - System.nanoTime());
            if (!left()) {
                throw new IllegalStateException("the session did not end within "
                        + CLOSE_DEADLINE_SECONDS + " s of the close");
            }
        } finally {
            if (interrupted) Thread.currentThread().interrupt();
        }
    }

    /**
     * Asks the device to end the process. Returns at once; at its next frame the device thread
     * sends "stop" (empty args) to the listener, prints "Haptic device disposed" on standard
     * error and ends the process with status 255, without the shutdown hooks. A command still
     * pending then is not taken. {@link #close} ends the session alone.
     *
     * @throws IllegalStateException if the device is not running (or its start got no answer in
     *     time), or its session is ending
     */
    public void dispose() {
        checkAnswered();
        synchronized (this) {
            settleAnswer();
            if (seenState() != State.RUNNING) {
                throw new IllegalStateException("the device is " + seenState().description);
            }
            state = State.DISPOSED;
            dispose = true;
        }
    }

    /**
     * The state as the host sees it: the library sets closeRequested once it has begun to end
     * the session itself. Guarded by this object's monitor.
     */
    private State seenState() {
        return state == State.RUNNING && closeRequested ? State.CLOSING : state;
    }

    /**
     * Waits until the session in the library, if its end has begun, has left, at most {@value
     * #CLOSE_DEADLINE_SECONDS} s; returns whether an interrupt came.
     */
    private static boolean awaitEndingSession() {
        HapticDevice user = libraryUser();
        // A start in progress may hold its device's monitor for as long as the opening takes.
        if (user == null || user.state == State.STARTING) return false;
        synchronized (user) {
            if (!user.inLibrary || user.seenState() != State.CLOSING) return false;
        }
        return user.awaitLeft(TimeUnit.SECONDS.toNanos(CLOSE_DEADLINE_SECONDS));
    }

    /** On the device thread: one session, from the binding to the library's return. */
    private void runSession(int width, int height) {
        Throwable failure = null;
        try {
            init(width, height);
        } catch (Throwable thrown) {
            failure = thrown;
        }
        synchronized (this) {
            if (failure != null && !initDone) threadFailure = failure;
            settleAnswer();
            if (state == State.RUNNING || state == State.CLOSING) state = State.CLOSED;
            // What the ended session left is not the next one's.
            messageReady = false;
            dispose = false;
            closeRequested = false;
            inLibrary = false;
            releaseLibrary(this);
            notifyAll();
        }
    }

    /** The session keeper: keeps the process alive while the session is in the library. */
    private void awaitSessionEnd() {
        synchronized (this) {
            while (inLibrary) {
                try {
                    wait(WAIT_SLICE);
                } catch (InterruptedException e) {
                    return; // an interrupt lets the process end before the session does
                }
            }
        }
    }

    /** The watcher: waits on the monitor for the handshake or the device thread's failure. */
    private void awaitAnswer(CountDownLatch answered) {
        synchronized (this) {
            while (!initDone && threadFailure == null) {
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

    /**
     * Waits until this device's session has left the library, at most {@code timeout} [ns];
     * returns whether an interrupt came.
     */
    private boolean awaitLeft(long timeout) {
        return awaitThroughInterrupts(timeout, this::left, left -> {
            synchronized (this) {
                if (inLibrary) TimeUnit.NANOSECONDS.timedWait(this, left);
            }
        });
    }

    private synchronized boolean left() {
        return !inLibrary;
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

    /**
     * Takes the library's answer into the state once it is there: whoever holds the monitor
     * first after the handshake (the library's "stop" of a failed start comes after it). Guarded
     * by this object's monitor.
     */
    private void settleAnswer() {
        if (state == State.STARTING && (initDone || threadFailure != null)) {
            state = initDone && !initFailed ? State.RUNNING : State.FAILED;
        }
    }

    /** Guarded by this object's monitor. */
    private boolean acceptsCommands() {
        State seen = seenState();
        return seen == State.NEW || seen == State.STARTING || seen == State.RUNNING;
    }

    private static void checkLength(String what, String text, int maxBytes) {
        int bytes = ModifiedUtf8.length(text);
        if (bytes > maxBytes) {
            throw new IllegalArgumentException(what + " takes " + bytes
                    + " bytes of modified UTF-8, more than the " + maxBytes + " that fit: \""
                    + text + "\"");
        }
    }

    /** Makes {@code device}'s session, not yet begun, the library's one session. */
    private static synchronized void claimLibrary(HapticDevice device) {
        if (libraryUser != null) {
            throw new IllegalStateException(
                    "the device thread of an earlier start is still in the library");
        }
        libraryUser = device;
    }

    private static synchronized HapticDevice libraryUser() {
        return libraryUser;
    }

    private static synchronized void releaseLibrary(HapticDevice device) {
        if (libraryUser == device) libraryUser = null;
    }

    /** Hands a session to the device thread, which is made at the first. */
    private static synchronized void runOnDeviceThread(Runnable session) {
        if (deviceThread == null) {
            Thread thread = new Thread(HapticDevice::serveSessions, DEVICE_THREAD_NAME);
            // Between sessions it waits here, outside the library, and keeps no process alive.
            thread.setDaemon(true);
            thread.start();
            deviceThread = thread;
        }
        sessions.add(session);
    }

    private static synchronized boolean onDeviceThread() {
        return Thread.currentThread() == deviceThread;
    }

    /** The device thread: runs each session in turn, for the life of the process. */
    private static void serveSessions() {
        while (true) {
            try {
                sessions.take().run();
            } catch (InterruptedException e) {
                // A listener's interrupt of its own thread: the next session waits as before.
            }
        }
    }

    private static synchronized void loadLibrary() {
        if (libraryLoaded) return;
        NativeLoader.load(LIBRARY_NAME);
        ExitHold.install();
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
