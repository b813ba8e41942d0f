#include "servo/ServoStep.h"

#include "shared/DeviceModel.h"

#include <algorithm>

namespace simhaptics {

ServoStep::ServoStep(std::unique_ptr<StylusSource> stylus, Exchange &handOff, StepRing *record)
    : exchange(handOff), recording(record), source(std::move(stylus)),
      // Not made const: once given up, the client reuses it.
      surfaces(std::make_shared<SurfaceSet>()) {
    exchange.takeNews(&surfaces, &mapping);
    const Vec3 start = source->positionAt(0, mapping);
    contact.proxy = start;
    lastMotionStylus = lastMotionProxy = start;
    state = DeviceState{start, start, Vec3{}};
    exchange.setDevice(state);
}

void ServoStep::raise(HLenum type, HLuint object) {
    exchange.queueRaised(HapticEvent{type, object, state});
}

void ServoStep::run() {
    exchange.takeNews(&surfaces, &mapping);
    ++steps;
    const long long time = static_cast<long long>(steps) * kServoStep;
    const Vec3 stylus = source->positionAt(static_cast<double>(time), mapping);
    const ContactModel model{mapping.millimetresPerViewUnit(), kContactStiffness, kMaxForce};
    ContactOutcome outcome = decideContact(*surfaces, contact, stylus, model);
    // Nothing is decided on pixels nobody read: after a late frame the stylus may be past
    // the captured region, until the next capture takes it in.
    const bool unseen = outcome.unseen;
    if (unseen) {
        outcome = holdContact(contact, stylus, model);
        if (!holding) {
            ++holds;
            lastHold = static_cast<double>(time);
        }
        ++heldSteps;
    }
    holding = unseen;
    state = DeviceState{
        stylus,   outcome.state.proxy, outcome.force, static_cast<double>(time), holds, lastHold,
        heldSteps};
    exchange.setDevice(state);

    if (outcome.change == ContactChange::Touch) raise(HL_EVENT_TOUCH, outcome.changedShape);
    if (outcome.change == ContactChange::Untouch) raise(HL_EVENT_UNTOUCH, outcome.changedShape);
    // Either may move alone: a proxy held at a rim while the stylus goes on, or a proxy
    // sliding over a slope under a stylus that pushes straight.
    const double moved = std::max(distance(stylus, lastMotionStylus),
                                  distance(outcome.state.proxy, lastMotionProxy)) *
                         model.millimetresPerViewUnit;
    if (moved > kMotionTolerance) {
        raise(HL_EVENT_MOTION, outcome.state.touching ? outcome.state.shape : HL_OBJECT_ANY);
        lastMotionStylus = stylus;
        lastMotionProxy = outcome.state.proxy;
    }
    contact = outcome.state;
    if (recording != nullptr)
        recording->put(StepRecord{time, state, contact.touching ? contact.shape : 0, 0});
}

} // namespace simhaptics
