/**
 * A haptic workspace for a Java desktop application: one window that shows one shape, a sphere
 * or a square, which the user also feels through a force-feedback haptic device (or, with none
 * on the desk, a simulated one whose stylus strokes the shape by itself or follows the mouse).
 *
 * <p>{@link palpix.haptics.HapticDevice} is the whole API: make one with {@link
 * palpix.haptics.HapticDevice#withEvents} and a {@link palpix.haptics.HapticEventListener}, which
 * hears each report as a {@link palpix.haptics.HapticEvent} (the window shown, a touch, the
 * stylus's position on the shape, the session's stop), {@linkplain
 * palpix.haptics.HapticDevice#start start} a session, switch the {@link palpix.haptics.Shape}
 * with {@link palpix.haptics.HapticDevice#change change}, and {@linkplain
 * palpix.haptics.HapticDevice#close close} it, by try-with-resources for one. A closed device
 * can start again. {@link palpix.haptics.HapticListener} gives the same reports raw, as words.
 *
 * <p>Threads: any thread may call any method; each wait has a deadline, given in the method's
 * documentation. The listener runs on the library's own thread, "palpix-device", and must return
 * quickly; from it, {@code change} and {@code send} queue their command and {@code close} asks
 * for the end without waiting. A running session keeps the process alive. Why a session ended
 * is its {@link palpix.haptics.StopCause}; why a start failed, its {@link
 * palpix.haptics.StartFailure}.
 */
package palpix.haptics;
