/**
 * A haptic workspace for Java desktop applications: {@link palpix.haptics.HapticDevice} opens a
 * window whose one shape is drawn with OpenGL and felt on a force-feedback device, and reports
 * what the device feels to the application's listener. The module loads a native library, so
 * the application is run with {@code --enable-native-access=palpix.haptics}.
 */
module palpix.haptics {
    // HapticDevice.start(Canvas): the workspace inside an AWT canvas of the application's own.
    requires transitive java.desktop;

    exports palpix.haptics;
}
