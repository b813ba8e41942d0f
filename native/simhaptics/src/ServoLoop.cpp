/*
 * Moves the stylus along its path by one fixed time step per call and turns the contact found
 * there into events. Surfaces and mapping come in through the Exchange at the start of a step; the
 * stylus and the events go out through it. The outcome's state is kept for the next step's
 * decision.
 */
#include "ServoLoop.h"

#include "DeviceModel.h"

namespace simhaptics {

ServoLoop::ServoLoop(StylusPath stylusPath, Exchange &handOff)
    : exchange(handOff), path(std::move(stylusPath)),
      surfaces(std::make_shared<const SurfaceSet>()) {
    // Taken first, since stylusAt uses the mapping.
    exchange.takeNews(&surfaces, &mapping);
    const Vec3 start = stylusAt(0);
    contact.proxy = start;
    lastMotionProxy = start;
    exchange.setStylus(start);
}

Vec3 ServoLoop::stylusAt(double time) const {
    const Vec3 wanted = path.positionAt(time);
    const Vec3 inWorkspace = mapping.toWorkspace(wanted);
    const Vec3 reached = clampToWorkspace(inWorkspace);
    // Inside the box the path's own coordinates are kept exactly.
    return reached == inWorkspace ? wanted : mapping.toView(reached);
}

void ServoLoop::step() {
    exchange.takeNews(&surfaces, &mapping);
    ++steps;
    // Time comes from the step count, not a running sum, so rounding errors do not add up.
    const Vec3 stylus = stylusAt(static_cast<double>(steps * kServoStep));
    const ContactModel model{mapping.millimetresPerViewUnit(), kContactStiffness, kMaxForce};
    const ContactOutcome outcome = decideContact(*surfaces, contact, stylus, model);
    exchange.setStylus(stylus);

    if (outcome.change == ContactChange::Touch)
        exchange.queueRaised(HapticEvent{HL_EVENT_TOUCH, outcome.changedShape, stylus});
    if (outcome.change == ContactChange::Untouch)
        exchange.queueRaised(HapticEvent{HL_EVENT_UNTOUCH, outcome.changedShape, stylus});
    // Measured from the proxy of the last motion event, not of the last step, so slow drift adds
    // up until it passes the tolerance.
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
