// The toolkit's event calls: the callbacks registered, the servo's events delivered to
// them, and the device's values as they read now or, during a callback, at its event.
#include "session/Toolkit.h"

namespace simhaptics {

void Toolkit::addEventCallback(HLenum event, HLuint object, HLenum thread, HLeventProc callback,
                               void *userdata) {
    state.session.callbacks.add(event, object, thread, callback, userdata);
}

void Toolkit::checkEvents() {
    if (state.session.checking) return; // a callback's own check: its caller is delivering already
    state.session.checking = true;
    state.session.exchange->takeEvents(&state.session.delivering);
    // By index, against the size as it stands: a callback may shut the simulation down,
    // which empties `delivering` under this loop.
    for (std::size_t i = 0; i < state.session.delivering.size(); ++i) {
        const HapticEvent event = state.session.delivering[i];
        state.journal.write(JournalLine("event").constant(event.type).object(event.object));
        state.session.currentEvent = &event;
        state.session.callbacks.deliver(event);
    }
    state.session.currentEvent = nullptr;
    state.session.checking = false;
}

std::optional<Vec3> Toolkit::deviceValue(HLenum pname) const {
    const Session &session = state.session;
    const DeviceState device =
        session.currentEvent != nullptr ? session.currentEvent->device : session.exchange->device();
    switch (pname) {
    case HL_DEVICE_POSITION:
        return device.stylus;
    case HL_PROXY_POSITION:
        return device.proxy;
    case HL_DEVICE_FORCE:
        return device.force;
    default:
        return std::nullopt;
    }
}

} // namespace simhaptics
