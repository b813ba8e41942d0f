#include "servo/ServoStep.h"

#include "shared/DeviceModel.h"

namespace simhaptics {

ServoStep::ServoStep(std::unique_ptr<StylusSource> stylus, Exchange &handOff)
    : exchange(handOff), source(std::move(stylus)), surfaces(std::make_shared<const SurfaceSet>()) {
    exchange.takeNews(&surfaces, &mapping);
    const Vec3 start = stylusAt(0);
    contact.proxy = start;
    lastMotionProxy = start;
    exchange.setStylus(start);
}

Vec3 ServoStep::stylusAt(double time) {
    const Vec3 wanted = source->positionAt(time);
    const Vec3 inWorkspace = mapping.toWorkspace(wanted);
    const Vec3 reached = clampToWorkspace(inWorkspace);
    // Inside the box the path's own coordinates are kept exactly.
    return reached == inWorkspace ? wanted : mapping.toView(reached);
}

void ServoStep::run() {
    exchange.takeNews(&surfaces, &mapping);
    ++steps;
    const Vec3 stylus = stylusAt(static_cast<double>(steps * kServoStep));
    const ContactModel model{mapping.millimetresPerViewUnit(), kContactStiffness, kMaxForce};
    const ContactOutcome outcome = decideContact(*surfaces, contact, stylus, model);
    exchange.setStylus(stylus);

    if (outcome.change == ContactChange::Touch)
        exchange.queueRaised(HapticEvent{HL_EVENT_TOUCH, outcome.changedShape, stylus});
    if (outcome.change == ContactChange::Untouch)
        exchange.queueRaised(HapticEvent{HL_EVENT_UNTOUCH, outcome.changedShape, stylus});
    const double moved =
        distance(outcome.state.proxy, lastMotionProxy) * model.millimetresPerViewUnit;
    if (moved > kMotionTolerance) {
        const HLuint object = outcome.state.touching ? outcome.state.shape : HL_OBJECT_ANY;
        exchange.queueRaised(HapticEvent{HL_EVENT_MOTION, object, stylus});
        lastMotionProxy = outcome.state.proxy;
    }
    contact = outcome.state;
    springForce = outcome.force;
}

} // namespace simhaptics
