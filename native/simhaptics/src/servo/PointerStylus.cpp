#include "servo/PointerStylus.h"

#include "shared/DeviceModel.h"

#include <algorithm>

namespace simhaptics {

namespace {

constexpr double kFront = kWorkspaceDepth / 2; // [mm] nearest the user
constexpr double kBack = -kWorkspaceDepth / 2;
constexpr double kMillisecondsPerSecond = 1000.0;

} // namespace

PointerStylus::PointerStylus(Exchange &handOff) : exchange(handOff), z(kFront) {}

void PointerStylus::follow(const PointerSample &sample, double time,
                           const WorkspaceMapping &mapping) {
    const bool wasHolding = holding;
    holding = !sample.pointer.mapped;
    pressed = sample.pressed;
    if (holding) return;
    const Vec3 target = pointerInWorkspace(sample.pointer, mapping);
    toX = target.x;
    toY = target.y;
    fromX = x;
    fromY = y;
    glideStart = time;
    // As long as the samples came apart, so the stylus moves on steadily and reaches each
    // one as the next comes; the first after a hold is reached at once.
    glideLength = wasHolding ? kServoStep
                             : std::clamp(time - lastSampleTime, double{kServoStep}, kLongestGlide);
    lastSampleTime = time;
}

Vec3 PointerStylus::positionAt(double time, const WorkspaceMapping &mapping) {
    PointerSample sample;
    if (exchange.takePointer(&sample)) follow(sample, time, mapping);
    const double elapsed = time - lastTime; // [ms]
    lastTime = time;
    if (!holding) {
        const double done = std::min(1.0, (time - glideStart + kServoStep) / glideLength);
        x = fromX + (toX - fromX) * done;
        y = fromY + (toY - fromY) * done;
        z = pressed ? std::max(kBack, z - kPressSpeed * elapsed / kMillisecondsPerSecond)
                    : std::min(kFront, z + kLiftSpeed * elapsed / kMillisecondsPerSecond);
    }
    return mapping.toView(clampToWorkspace(Vec3{x, y, z}));
}

} // namespace simhaptics
