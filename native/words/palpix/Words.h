// The words and limits that the library shares with its Java host and with palpix-plot.
// The build writes the Java host's constants (palpix.haptics.Words) and palpix-plot's from
// this file, so each constant stands on one line of its own, as
// `constexpr char kName[] = "text";`, `constexpr int kName = 1;` or
// `constexpr double kName = 1.0;`, with plain text (no escapes) and plain numbers.
#pragma once

namespace palpix::words {

// The args of "change" that select a shape: the sphere is drawn as a circle.
constexpr char kShapeCircle[] = "circle";
constexpr char kShapeSquare[] = "square";

// The command the library acts on; any other is taken and ignored.
constexpr char kCommandChange[] = "change";

// The reports to the host, and the args of "touch".
constexpr char kReportTouch[] = "touch";
constexpr char kReportPosition[] = "position";
constexpr char kReportWindowDisplay[] = "window.display";
constexpr char kReportStop[] = "stop";
constexpr char kTouchYes[] = "yes"; // the contact began
constexpr char kTouchNo[] = "no";   // the contact ended

// Why a session ended, in the args of its "stop" (hosts that end sessions only).
constexpr char kStopClosed[] = "closed";                           // the host's close
constexpr char kStopWindowClosed[] = "window-closed";              // the window's close button
constexpr char kStopListenerFailed[] = "listener-failed";          // a call into Java failed
constexpr char kStopWindowSystemFailed[] = "window-system-failed"; // X or GLUT failed
constexpr char kStopStartFailed[] = "start-failed"; // the start was refused or failed
constexpr char kStopDisposed[] = ""; // a dispose's "stop" keeps its empty args for every host

// Why a start failed, in the host's failureCause.
constexpr char kStartNoDisplay[] = "no-display";
constexpr char kStartWindowTooLarge[] = "window-too-large"; // larger than the GL renders
constexpr char kStartNoDevice[] = "no-device";
constexpr char kStartBadDeviceSettings[] = "bad-device-settings";

// The texts of a command or report, with their NUL.
constexpr int kCommandSize = 32; // [bytes] 31 of text and the NUL
constexpr int kArgsSize = 64;    // [bytes] 63 of text and the NUL

constexpr char kWindowTitle[] = "Haptic Device Window";

// The simulated device: the box its stylus tip can reach, centred on its origin [mm], the
// motors' continuous limit and the spring between proxy and stylus.
constexpr double kWorkspaceWidth = 160.0;  // [mm] x, left to right
constexpr double kWorkspaceHeight = 120.0; // [mm] y, bottom to top
constexpr double kWorkspaceDepth = 120.0;  // [mm] z, away from to towards the user
constexpr double kMaxForce = 3.0;          // [N]
constexpr double kContactStiffness = 0.9;  // [N/mm]

} // namespace palpix::words
