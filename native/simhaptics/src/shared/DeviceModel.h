// The simulated device: a 3-degree-of-freedom stylus (position in, force out) of a
// desktop size, and the constants of its servo steps.
#pragma once

namespace simhaptics {

// The box the stylus tip can reach, centred on the device's origin [mm].
constexpr double kWorkspaceWidth = 160.0;  // x, left to right
constexpr double kWorkspaceHeight = 120.0; // y, bottom to top
constexpr double kWorkspaceDepth = 120.0;  // z, away from to towards the user

constexpr double kMaxForce = 3.0;         // [N] the motors' continuous limit
constexpr double kContactStiffness = 0.9; // [N/mm] of the spring between proxy and stylus

constexpr int kServoStep = 1; // [ms] one servo step; the real-time clock runs at 1 kHz

// A motion event is raised once the stylus or the proxy has moved this far since the
// last one [mm].
// Small against a hand's tremor, large against the depth buffer's quantisation.
constexpr double kMotionTolerance = 0.1;

} // namespace simhaptics
