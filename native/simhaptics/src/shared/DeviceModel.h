// The simulated device: a 3-degree-of-freedom stylus (position in, force out) of a
// desktop size, and the constants of its servo steps.
#pragma once

#include "palpix/Words.h"

namespace simhaptics {

// The box the stylus tip can reach, centred on the device's origin [mm]; its figures are
// shared with palpix-plot, which draws what the stylus can reach.
constexpr double kWorkspaceWidth = palpix::words::kWorkspaceWidth;   // x, left to right
constexpr double kWorkspaceHeight = palpix::words::kWorkspaceHeight; // y, bottom to top
// z, away from to towards the user
constexpr double kWorkspaceDepth = palpix::words::kWorkspaceDepth;

constexpr double kMaxForce = palpix::words::kMaxForce; // [N] the motors' continuous limit
// [N/mm] of the spring between proxy and stylus
constexpr double kContactStiffness = palpix::words::kContactStiffness;

constexpr int kServoStep = 1; // [ms] one servo step; the real-time clock runs at 1 kHz

// A motion event is raised once the stylus or the proxy has moved this far since the
// last one [mm].
// Small against a hand's tremor, large against the depth buffer's quantisation.
constexpr double kMotionTolerance = 0.1;

} // namespace simhaptics
