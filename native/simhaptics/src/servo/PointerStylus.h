// The stylus source that the mouse drives: x and y follow the pointer samples that the
// client hands over once a frame, moved smoothly between them; z hovers at the front
// of the workspace and moves in at a steady speed while the left button is held, back
// out once it is released. It moves in the workspace [mm], where its speeds and edges
// are, and each sample is put there once, when it is taken.
#pragma once

#include "servo/StylusSource.h"
#include "shared/Exchange.h"
#include "shared/PointerSample.h"

namespace simhaptics {

// [mm/s] in while the button is held: from the front (z +60 mm) to palpix's sphere top
// (z 0.5 view units, +30 mm) in 0.3 s, to the square (z 0) in 0.6 s, to the back in 1.2 s.
constexpr double kPressSpeed = 100.0;
// [mm/s] out once it is released: a lift is quicker than a careful press.
constexpr double kLiftSpeed = 200.0;
// [ms] the longest glide from one sample to the next: after a pause in the frames the
// stylus catches up with the pointer within this, rather than crawling.
constexpr double kLongestGlide = 100.0;

class PointerStylus : public StylusSource {
public:
    // Hovers at the front of the workspace, over its centre, until the first sample.
    explicit PointerStylus(Exchange &exchange);

    Vec3 positionAt(double time, const WorkspaceMapping &mapping) override;

private:
    void follow(const PointerSample &sample, double time, const WorkspaceMapping &mapping);

    // All servo.
    Exchange &exchange;
    bool holding = true;  // the last sample taken had no pointer to follow
    bool pressed = false; // the left button, as of the last sample
    double fromX = 0;     // [mm] the glide from where the stylus was...
    double fromY = 0;
    double glideStart = 0;  // [ms] ...starting at this time...
    double glideLength = 1; // [ms] ...reaching toX, toY after this long
    double toX = 0;         // [mm] where the last sample with a pointer put the stylus
    double toY = 0;
    double lastSampleTime = 0; // [ms]
    double lastTime = 0;       // [ms] of the last position asked for
    double x = 0;              // [mm] the stylus now
    double y = 0;
    double z;
};

} // namespace simhaptics
