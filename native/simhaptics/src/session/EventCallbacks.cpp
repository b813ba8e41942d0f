#include "session/EventCallbacks.h"

namespace simhaptics {

void EventCallbacks::add(HLenum event, HLuint object, HLenum thread, HLeventProc callback,
                         void *userdata) {
    if (callback == nullptr) return;
    registrations.push_back(Registration{event, object, thread, callback, userdata});
}

void EventCallbacks::deliver(const HapticEvent &event) const {
    // By index: a callback may register another, which then sees later events only, or
    // shut the simulation down, which empties the registrations.
    const std::size_t registered = registrations.size();
    for (std::size_t i = 0; i < registered && i < registrations.size(); ++i) {
        const Registration r = registrations[i];
        if (r.event != event.type || r.thread != HL_CLIENT_THREAD) continue;
        if (r.object != HL_OBJECT_ANY && r.object != event.object) continue;
        r.callback(event.type, event.object, HL_CLIENT_THREAD, nullptr, r.userdata);
    }
}

} // namespace simhaptics
