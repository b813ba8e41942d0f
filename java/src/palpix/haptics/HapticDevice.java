package palpix.haptics;

import java.awt.Canvas;
import java.util.Objects;
import java.util.Optional;
import java.util.concurrent.Executor;
import java.util.concurrent.TimeUnit;
import palpix.haptics.Commands.Command;

/**
 * The haptic workspace: one window whose single shape, a sphere or a square, can also be felt on
 * the haptic device. Reports arrive at the listener given at construction: typed events with
 * {@link #withEvents}, or the raw reports of a {@link HapticListener}.
 *
 * <pre>{@code
 * try (HapticDevice device = HapticDevice.withEvents(event -> {
 *     if (event instanceof HapticEvent.Touch touch) System.out.println(touch);
 * })) {
 *     if (!device.start(400, 400)) return;  // no device: the listener heard Stopped,
 *                                           // device.startFailure() says why
 *     device.change(Shape.SQUARE, 1);       // switch the shape
 *     ...
 * }                                         // close(): the window goes, the app goes on
 * }</pre>
 *
 * <p>A session runs from a successful {@link #start} to its end. It ends, and the listener hears
 * "stop" with the cause as its args, when {@link #close} is called ("closed"), when the user
 * closes the window ("window-closed"), or when the listener throws ("listener-failed": the
 * exception goes to the device thread's uncaught-exception handler, one line on standard error
 * names the listener, and the typed {@link HapticEvent.Stopped} carries it). The application goes
 * on each time. A closed {@code HapticDevice} can start again, as can any other: each start opens
 * a new session, with a new window and the device opened afresh. One session runs at a time in
 * a process. {@link #start(java.awt.Canvas)} shows the workspace inside a canvas of the
 * application's own window instead; its going ends the session as the window's close does.
 *
 * <p>Threads: any thread may call any method, and none waits without a deadline. The native
 * library runs on one thread of its own, the device thread ("palpix-device"), which serves every
 * session of the process in turn: it opens the window, then draws, renders and reports until the
 * session ends; the listener runs on it. While a session runs, a thread "palpix-session" keeps the
 * process alive, whichever thread started it, as a window toolkit's event thread does. From the
 * listener, {@link #send} and {@link #change} never wait (their commands are queued, and frames
 * take them in order, one each), {@link #close} asks for the end and returns at once, and {@link
 * #start} is refused.
 *
 * <p>Swing: the device thread is not Swing's event dispatch thread (EDT), so a listener that runs
 * there must not touch Swing components. {@link #withEvents(Executor, HapticEventListener)
 * withEvents(SwingUtilities::invokeLater, listener)} gives every event on the EDT instead, the
 * latest position only while the EDT is behind. From a listener on the device thread, hand work
 * on with {@code invokeLater}, never {@code invokeAndWait}: an EDT in {@link #close} waits for
 * the device thread, which would wait for the EDT, until close gives up after {@value
 * #CLOSE_DEADLINE_SECONDS} s. Called on the EDT, {@link #start} waits for the device to answer
 * (tens of milliseconds, at most {@value #START_DEADLINE_SECONDS} s), {@link #change} and {@link
 * #send} for a frame to take the command pending before theirs (a few milliseconds; a hidden
 * window takes none, at most {@value #SEND_DEADLINE_SECONDS} s), {@link #close} for the window
 * to go (tens of milliseconds), and {@link #dispose} not at all. During a contact a position
 * comes at most once a frame, about a hundred or two a second. The first frame's {@link
 * HapticEvent.WindowShown} says where the window lies on the screen, in the X server's pixels.
 *
 * <p>{@link #dispose} ends the whole process instead, with exit status 255, within a frame
 * (within 50 ms when the window is hidden), once the listener has received "stop" (empty args)
 * and "Haptic device disposed" has been printed on standard error; Java shutdown hooks do not run
 * then. The process ends with status 255 too, after "stop" ("window-system-failed") and one line
 * on standard error, when the window system fails (the X connection is lost, the window is
 * destroyed by another client). Any thread may end the process itself at any moment, {@code
 * System.exit(n)} for one: it ends with status n.
 *
 * <p>The system property {@value #QUIET_PROPERTY}, when "true" at a start, keeps the library from
 * printing its start-up line ("Haptic device successfully initialized" or "Failed to initialize
 * haptic device") for that session.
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
    public static final int MAX_COMMAND_BYTES = Words.COMMAND_SIZE - 1;
    /** Longest argument text, in bytes of modified UTF-8: the library keeps 64 with the NUL. */
    public static final int MAX_ARGS_BYTES = Words.ARGS_SIZE - 1;
    /** How long {@link #start} waits for the library's answer [s]. */
    public static final int START_DEADLINE_SECONDS = 10;
    /** How long {@link #close} waits for the session to end [s]. */
    public static final int CLOSE_DEADLINE_SECONDS = 10;
    /** How long {@link #send} waits for the commands ahead of it to be taken [s]. */
    public static final int SEND_DEADLINE_SECONDS = 10;
    /** The system property that, set to "true", silences the library's start-up line. */
    public static final String QUIET_PROPERTY = "palpix.quiet";

    /** How long one wait lasts before the waiter looks again [ms]: no notify is relied upon. */
    private static final long WAIT_SLICE = 50;
    private static final long WAIT_SLICE_NANOS = TimeUnit.MILLISECONDS.toNanos(WAIT_SLICE);
    /** How long a failed start may take to deliver its "stop" and return [ms]. */
    private static final long FAILED_START_JOIN = 5000;
    /** What the library writes in failureCause when it refuses the window's size. */
    private static final String WINDOW_TOO_LARGE = Words.START_WINDOW_TOO_LARGE;
    private static final String UNANSWERED_DESCRIPTION =
            "unusable: its start got no answer within " + START_DEADLINE_SECONDS + " s";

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
    /** Read once by the library, when a session starts: the guard over the application's. */
    HapticListener hapticListener;
    /**
     * Set here with dispose to end the session only; set by the library once a session's end has
     * begun. Its presence tells the library that this host's sessions end without the process.
     */
    boolean closeRequested;
    /** Written by the library on a failed start: the word of a {@link StartFailure}. */
    String failureCause;
    /** Set here with closeRequested and dispose when the listener threw: the session's cause. */
    boolean listenerFailed;
    /** Set here at each start from {@value #QUIET_PROPERTY}: no start-up line from the library. */
    boolean quietStart;
    /** Written by the library when it refuses a window's size: the largest it makes [pixels]. */
    int windowSizeLimit;
    /** Set here for a start in a canvas: the canvas's X window; 0 for a window of its own. */
    long canvasWindow;

    /** Where this host is in its life; written under this object's monitor, read without it. */
    private volatile State state = State.NEW;
    /** The library runs a session of this device; guarded by this object's monitor. */
    private boolean inLibrary;
    /** What ended the device thread's session before the handshake; guarded by the monitor. */
    private Throwable threadFailure;
    /** Why the last start did not start the device, or null; read without the monitor. */
    private volatile StartFailure startFailureCause;
    /**
     * Set when a start got no answer in time. Read without the monitor, which the library may
     * then hold for good.
     */
    private volatile boolean unanswered;
    /** The pending command and the listener's behind it; guarded by the monitor. */
    private final Commands commands = new Commands(this);
    private final ListenerGuard guard;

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
        guard = new ListenerGuard(this,
                Objects.requireNonNull(listener, "the HapticListener must not be null"));
        hapticListener = guard;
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

    /** Runs on the device thread: returns once the session has ended, or its start failed. */
    native void init(int width, int height);

    /**
     * On the device thread, just before init: the simulated device's settings from the host,
     * {@code palpix.sim.*} property names and their values, in place of those given before.
     */
    static native void useSimulatorSettings(String[] names, String[] values);

    /**
     * Opens the haptic device and, when it opened, the window of the given size; waits for the
     * outcome. Loads the native library first if this process has not yet done so. After a
     * failed start the listener has received "stop" when this returns (unless the listener
     * takes more than 5 s over it), {@link #startFailure} says why, and start may be tried
     * again; so it may once a session has ended, on this device or another. A start while a
     * session's end has begun (its listener may have heard "stop" already) waits for that end
     * first, at most {@value #CLOSE_DEADLINE_SECONDS} s. The waits are not cut by an interrupt
     * (the thread's interrupt status is kept); the wait for the library's answer ends after
     * {@value #START_DEADLINE_SECONDS} s without one: then this throws, the device is unusable,
     * and since the device thread is still in the library no other device can start either.
     *
     * @param width the window's width [pixels]
     * @param height the window's height [pixels]
     * @return true when the device started; false when it did not open
     * @throws IllegalArgumentException if a size is not positive, or larger than the window
     *     system here can make (the message names the largest the GL renders); the listener
     *     has heard "stop" "start-failed" then
     * @throws IllegalStateException if called from the listener (start from another thread), if
     *     this device is running, closing or disposed, if a session of this device or another is
     *     still in the library (running, or a failed start's listener still busy with "stop"),
     *     if the device thread failed before it could answer (the cause says why), or if the
     *     library gave no answer within {@value #START_DEADLINE_SECONDS} s
     * @throws UnsatisfiedLinkError if the native library cannot be loaded; the message lists
     *     every place tried and why each failed, or, when the JVM denies native access, names
     *     the option that grants it ({@link #startFailure} then says {@link
     *     StartFailure#LIBRARY_NOT_LOADED})
     */
    public boolean start(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException(
                    "window size must be positive, not " + width + " x " + height);
        }
        if (DeviceThread.isCurrent()) {
            throw new IllegalStateException("start() was called from the listener, on the device"
                    + " thread, which runs the session's end; start from another thread");
        }
        checkAnswered();
        guard.primeListener();
        // A session whose end has begun (its listener may have heard "stop" already) is let go.
        boolean interrupted = awaitEndingSession();
        try {
            loadLibrary();
            SessionKeeper keeper = beginSession(width, height);
            interrupted |= keeper.awaitAnswer(START_DEADLINE_SECONDS);
            if (!keeper.hasAnswer()) {
                // The device thread stays in the library, so no later start can bind to it.
                unanswered = true;
                throw new IllegalStateException("the library did not answer within "
                        + START_DEADLINE_SECONDS + " s (the device is still opening, or its"
                        + " opening blocks); this device is unusable, and no other can start in"
                        + " this process");
            }
            return takeAnswer(width, height);
        } finally {
            if (interrupted) Thread.currentThread().interrupt();
        }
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
        loadLibrary();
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

    /**
     * Why the last {@link #start} of this device did not start it.
     *
     * @return the cause; empty when the last start started the device (or refused its size), or
     *     before the first
     */
    public Optional<StartFailure> startFailure() {
        return Optional.ofNullable(startFailureCause);
    }

    /**
     * Whether a session of this device runs: from a start that returned true until the end has
     * been asked for ({@link #close}, {@link #dispose}, a listener's exception) or the session has
     * ended.
     *
     * @return true while the session runs
     */
    public boolean isRunning() {
        return state == State.RUNNING;
    }

    /**
     * Hands a command to the device; a frame takes it, one command a frame, in the order sent.
     * Waits while commands sent before it are still to be taken, at most {@value
     * #SEND_DEADLINE_SECONDS} s (a hidden or minimised window takes none), so no command is lost
     * while the session runs; one still waiting when the session ends is dropped. From the
     * listener it never waits: the command is queued behind those ahead of it. The one command
     * acted upon is "change" with "circle" or "square", which switches the shape; others are
     * taken and ignored.
     *
     * <p>Before the first {@link #start} a command is kept for the first frame (a second waits
     * for that one, as above); between sessions, after a close or a failed start, send is
     * refused, and {@link #change} keeps the shape for the next start instead.
     *
     * @param command the word, at most {@value #MAX_COMMAND_BYTES} bytes of modified UTF-8
     * @param args the argument text, at most {@value #MAX_ARGS_BYTES} bytes of modified UTF-8
     * @param id an integer passed along with the command
     * @throws NullPointerException if {@code command} or {@code args} is null
     * @throws IllegalArgumentException if a text is too long (ASCII takes one byte a character;
     *     U+0000 and U+0080 to U+07FF two, other characters three, a surrogate pair six)
     * @throws IllegalStateException if the device failed to start, its start got no answer in
     *     time, its session is ending or has ended, it has been disposed, or the commands ahead
     *     were not taken within {@value #SEND_DEADLINE_SECONDS} s (this one is then not sent)
     * @throws InterruptedException if interrupted while waiting for the commands ahead
     */
    public void send(String command, String args, int id) throws InterruptedException {
        Objects.requireNonNull(command, "command must not be null");
        Objects.requireNonNull(args, "args must not be null");
        checkLength("command", command, MAX_COMMAND_BYTES);
        checkLength("args", args, MAX_ARGS_BYTES);
        submit(new Command(command, args, id), false);
    }

    /**
     * Switches the shape: {@link #send} of "change" with the shape's {@linkplain Shape#word
     * word}, with the same waits and exceptions while a session runs. While none runs (before
     * the first start, between sessions) it never waits: the shape is kept for the next start's
     * first frame, and a later change replaces it (the last wins).
     *
     * @param shape the shape to show and render
     * @param id an integer passed along with the command; touches report the shape's own id
     * @throws NullPointerException if {@code shape} is null
     * @throws InterruptedException if interrupted while waiting for the commands ahead
     */
    public void change(Shape shape, int id) throws InterruptedException {
        submit(new Command(Command.SHAPE_CHANGE,
                Objects.requireNonNull(shape, "shape must not be null").word(), id), true);
    }

    /**
     * Ends the session: the window closes, the haptic device is released, the listener hears
     * "stop" with "closed", and the device thread leaves the library. Returns once all of that
     * has happened, shown or hidden window alike; a command still waiting is dropped. The process
     * goes on, and this device, or another, can start a new session; the process ends as any
     * Java process does ({@code main} returning, {@code System.exit}), with its shutdown hooks.
     *
     * <p>From the listener it asks for the end and returns at once; the session ends as closed
     * right after the listener returns. Does nothing when no session runs: before the first
     * start, after a failed start, a second time, and after {@link #dispose} (the process is
     * ending). A close during a start waits for the start's answer first. The waits are not cut
     * by an interrupt (the thread's interrupt status is kept) but end after {@value
     * #CLOSE_DEADLINE_SECONDS} s in all.
     *
     * @throws IllegalStateException if the device's start got no answer in time, or if the
     *     session did not end within {@value #CLOSE_DEADLINE_SECONDS} s
     */
    @Override
    public void close() {
        if (DeviceThread.isCurrent()) {
            synchronized (this) {
                settleAnswer();
                askToEnd();
            }
            return;
        }
        checkAnswered();
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(CLOSE_DEADLINE_SECONDS);
        boolean interrupted = Waits.until(deadline - System.nanoTime(), this::answeredOrUnanswered,
                left -> TimeUnit.NANOSECONDS.sleep(Math.min(left, WAIT_SLICE_NANOS)));
        try {
            checkAnswered();
            synchronized (this) {
                settleAnswer();
                if (state == State.STARTING) {
                    throw new IllegalStateException("the device's start got no answer within "
                            + CLOSE_DEADLINE_SECONDS + " s of the close");
                }
                if (!askToEnd() && state != State.CLOSING) return;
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
     * waiting then is not taken. {@link #close} ends the session alone.
     *
     * @throws IllegalStateException if the device is not running (or its start got no answer in
     *     time), or its session is ending
     */
    public void dispose() {
        checkAnswered();
        // The library may hold the monitor while the device opens.
        if (state == State.STARTING) throw new IllegalStateException(notAccepted(State.STARTING));
        synchronized (this) {
            settleAnswer();
            if (seenState() != State.RUNNING) throw new IllegalStateException(notAccepted(seenState()));
            state = State.DISPOSED;
            dispose = true;
        }
    }

    // The session's life.

    private void loadLibrary() {
        try {
            DeviceThread.loadLibrary();
        } catch (UnsatisfiedLinkError notLoaded) {
            startFailureCause = StartFailure.LIBRARY_NOT_LOADED;
            throw notLoaded;
        }
    }

    /** Claims the library for a new session and hands it to the device thread. */
    private synchronized SessionKeeper beginSession(int width, int height) {
        settleAnswer();
        if (state != State.NEW && state != State.FAILED && state != State.CLOSED) {
            throw new IllegalStateException(notAccepted(seenState()));
        }
        if (inLibrary) {
            throw new IllegalStateException("this HapticDevice's last start has not left the"
                    + " library yet (its listener is still busy with \"stop\"); start it again"
                    + " once that has returned");
        }
        DeviceThread.claim(this);
        state = State.STARTING;
        inLibrary = true;
        initFailed = false;
        initDone = false;
        failureCause = null;
        windowSizeLimit = 0;
        listenerFailed = false;
        quietStart = Boolean.getBoolean(QUIET_PROPERTY);
        threadFailure = null;
        startFailureCause = null;
        guard.beginSession();
        try {
            SessionKeeper keeper = SessionKeeper.start(this::keepSession);
            SimulatorProperties simulator = SimulatorProperties.collect();
            DeviceThread.run(() -> runSession(width, height, simulator));
            return keeper;
        } catch (Error failure) {
            // No thread could be made: nothing entered the library.
            state = State.FAILED;
            inLibrary = false;
            DeviceThread.release(this);
            throw failure;
        }
    }

    /** After the answer: whether the device started; a refused size throws. */
    private boolean takeAnswer(int width, int height) {
        boolean started;
        boolean tooLarge;
        int limit;
        synchronized (this) {
            if (!initDone) {
                throw new IllegalStateException(
                        "the device thread ended before the device answered", threadFailure);
            }
            started = !initFailed;
            tooLarge = !started && WINDOW_TOO_LARGE.equals(failureCause);
            limit = windowSizeLimit;
            if (!started && !tooLarge) startFailureCause = StartFailure.ofWord(failureCause);
        }
        // The library reports "stop" after it has released the monitor, then returns.
        boolean interrupted =
                !started && awaitLeft(TimeUnit.MILLISECONDS.toNanos(FAILED_START_JOIN));
        if (interrupted) Thread.currentThread().interrupt();
        if (tooLarge) {
            throw new IllegalArgumentException("a window of " + width + " x " + height
                    + " pixels is larger than the GL renders here: at most " + limit + " x "
                    + limit);
        }
        return started;
    }

    /** The session's keeper thread: takes the answer, then feeds queued commands until the end. */
    private void keepSession(SessionKeeper keeper) {
        synchronized (this) {
            while (!initDone && threadFailure == null && inLibrary) {
                try {
                    wait(WAIT_SLICE);
                } catch (InterruptedException e) {
                    // Nobody interrupts the keeper; the start is waiting for this answer.
                }
            }
            settleAnswer();
        }
        keeper.answered();
        synchronized (this) {
            while (inLibrary) {
                commands.feed();
                try {
                    wait(WAIT_SLICE); // the library's notify, as it takes a command, wakes it
                } catch (InterruptedException e) {
                    return; // an interrupt lets the process end before the session does
                }
            }
        }
    }

    /** On the device thread: one session, from the binding to the library's return. */
    private void runSession(int width, int height, SimulatorProperties simulator) {
        Throwable failure = null;
        try {
            simulator.handToLibrary();
            init(width, height);
        } catch (Throwable thrown) {
            failure = thrown;
        }
        synchronized (this) {
            if (failure != null && !initDone) threadFailure = failure;
            settleAnswer();
            if (state == State.RUNNING || state == State.CLOSING) {
                state = State.CLOSED;
                commands.drop();
            }
            dispose = false;
            closeRequested = false;
            listenerFailed = false;
            inLibrary = false;
            DeviceThread.release(this);
            notifyAll();
        }
    }

    /**
     * From the listener's guard, on the device thread, or from an executor's relay, on the
     * executor's thread: the listener threw.
     */
    void endOnListenerFailure() {
        synchronized (this) {
            settleAnswer();
            if (!inLibrary) return;
            listenerFailed = true;
            askToEnd();
        }
    }

    /**
     * Asks the library to end the running session; false when none runs. Guarded by this
     * object's monitor.
     */
    private boolean askToEnd() {
        if (state != State.RUNNING) return false;
        state = State.CLOSING;
        closeRequested = true;
        dispose = true;
        return true;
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

    /**
     * The state as the host sees it: the library sets closeRequested once it has begun to end
     * the session itself. Guarded by this object's monitor.
     */
    private State seenState() {
        return state == State.RUNNING && closeRequested ? State.CLOSING : state;
    }

    /** Why another device cannot start now; read without the monitor, under the device thread's. */
    String whyBusy() {
        if (unanswered) {
            return "Another HapticDevice's start got no answer from the library, which it still"
                    + " holds; no other can start in this process";
        }
        return "Another HapticDevice's session is running; one session per process: close it"
                + " first";
    }

    /**
     * Waits until the session in the library, if its end has begun, has left, at most {@value
     * #CLOSE_DEADLINE_SECONDS} s; returns whether an interrupt came.
     */
    private static boolean awaitEndingSession() {
        HapticDevice user = DeviceThread.user();
        // A start in progress may hold its device's monitor for as long as the opening takes.
        if (user == null || user.state == State.STARTING) return false;
        synchronized (user) {
            if (!user.inLibrary || user.seenState() != State.CLOSING) return false;
        }
        return user.awaitLeft(TimeUnit.SECONDS.toNanos(CLOSE_DEADLINE_SECONDS));
    }

    /**
     * Waits until this device's session has left the library, at most {@code timeout} [ns];
     * returns whether an interrupt came.
     */
    private boolean awaitLeft(long timeout) {
        return Waits.until(timeout, this::left, left -> {
            synchronized (this) {
                if (inLibrary) TimeUnit.NANOSECONDS.timedWait(this, left);
            }
        });
    }

    private synchronized boolean left() {
        return !inLibrary;
    }

    private boolean answeredOrUnanswered() {
        return state != State.STARTING || unanswered;
    }

    /** Refuses every call on a device whose start got no answer; needs no monitor. */
    private void checkAnswered() {
        if (unanswered) throw new IllegalStateException("the device is " + UNANSWERED_DESCRIPTION);
    }

    private static String notAccepted(State seen) {
        return "the device is " + seen.description;
    }

    // Commands.

    /** Hands a command on as the caller's thread and the device's state allow. */
    private void submit(Command next, boolean shapeChange) throws InterruptedException {
        checkAnswered();
        if (DeviceThread.isCurrent()) {
            synchronized (this) {
                settleAnswer();
                submitFromListener(next, shapeChange);
            }
            return;
        }
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(SEND_DEADLINE_SECONDS);
        // The library may hold the monitor while the device opens: wait for its answer without.
        while (!answeredOrUnanswered() && System.nanoTime() < deadline) {
            TimeUnit.NANOSECONDS.sleep(Math.min(deadline - System.nanoTime(), WAIT_SLICE_NANOS));
        }
        checkAnswered();
        synchronized (this) {
            settleAnswer();
            checkAccepts(shapeChange);
            if (shapeChange && replacesPendingShape()) {
                commands.write(next);
                return;
            }
            while (commands.ahead()) {
                long left = deadline - System.nanoTime(); // [ns]
                if (left <= 0) {
                    throw new IllegalStateException("the device took no command within "
                            + SEND_DEADLINE_SECONDS + " s (a hidden or minimised window takes"
                            + " none); \"" + next.word() + " " + next.args() + "\" was not sent");
                }
                commands.feed();
                TimeUnit.NANOSECONDS.timedWait(this, Math.min(left, WAIT_SLICE_NANOS));
                settleAnswer();
                checkAccepts(shapeChange);
            }
            commands.write(next);
        }
    }

    /** On the device thread, which must never wait for itself. Guarded by the monitor. */
    private void submitFromListener(Command next, boolean shapeChange) {
        checkAccepts(shapeChange);
        if (seenState() == State.RUNNING && commands.ahead()) {
            commands.queue(next); // the keeper hands it on as the library takes the one ahead
        } else if (!messageReady || shapeChange && replacesPendingShape()) {
            commands.write(next);
        } else {
            throw new IllegalStateException("a command already waits for the next start, and"
                    + " the listener cannot wait for it; send it once the session runs");
        }
    }

    /** Refuses a command the device cannot take now. Guarded by the monitor. */
    private void checkAccepts(boolean shapeChange) {
        State seen = seenState();
        boolean accepts = seen == State.NEW || seen == State.STARTING || seen == State.RUNNING
                || shapeChange && (seen == State.CLOSED || seen == State.FAILED);
        if (!accepts) throw new IllegalStateException(notAccepted(seen));
    }

    /** No session takes commands, and the one pending is a shape: a new shape replaces it. */
    private boolean replacesPendingShape() {
        boolean noSession = state == State.NEW || state == State.CLOSED || state == State.FAILED;
        return noSession && commands.pendingIsShape();
    }

    private static void checkLength(String what, String text, int maxBytes) {
        int bytes = ModifiedUtf8.length(text);
        if (bytes > maxBytes) {
            throw new IllegalArgumentException(what + " takes " + bytes
                    + " bytes of modified UTF-8, more than the " + maxBytes + " that fit: \""
                    + text + "\"");
        }
    }

    /**
     * A device whose reports reach {@code listener} as typed events through {@code executor}:
     * each event is handed to it, so that with {@code SwingUtilities::invokeLater} the listener
     * runs on Swing's event dispatch thread, and may touch Swing there. While the executor is
     * behind, positions coalesce: the listener gets the latest position, never a backlog; {@link
     * HapticEvent.Touch}, {@link HapticEvent.WindowShown} and {@link HapticEvent.Stopped} are
     * never dropped and keep their order. The device thread never waits for the executor.
     *
     * <p>An exception from the listener ends the session as {@link StopCause#LISTENER_FAILED}:
     * the listener hears nothing more of it but its {@link HapticEvent.Stopped}, and the
     * exception goes on to the executor's thread, as any task's would (the event dispatch thread
     * hands it to its uncaught-exception handler). An executor that refuses a task fails the
     * session the same way.
     *
     * @param executor runs the deliveries, e.g. {@code SwingUtilities::invokeLater}
     * @param listener receives every report as a {@link HapticEvent}, on the executor's thread
     * @return a device not yet started
     * @throws NullPointerException if {@code executor} or {@code listener} is null
     */
    public static HapticDevice withEvents(Executor executor, HapticEventListener listener) {
        EventRelay relay = new EventRelay(executor, listener);
        HapticDevice device = new HapticDevice(relay);
        relay.onListenerFailure(device::endOnListenerFailure);
        return device;
    }
}
