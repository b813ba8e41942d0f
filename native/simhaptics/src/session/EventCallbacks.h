// The event callbacks the client has registered, and their calling. Client thread only.
#pragma once

#include "shared/HapticEvent.h"

#include <HL/hl.h>

#include <vector>

namespace simhaptics {

class EventCallbacks {
public:
    void add(HLenum event, HLuint object, HLenum thread, HLeventProc callback, void *userdata);

    // Calls, in the order they were added, every callback registered for `event`'s type
    // on HL_CLIENT_THREAD with HL_OBJECT_ANY or the event's object. Servo-thread
    // callbacks are kept but never called: the simulator runs no client code on its thread.
    void deliver(const HapticEvent &event) const;

private:
    struct Registration {
        HLenum event;
        HLuint object;
        HLenum thread;
        HLeventProc callback;
        void *userdata;
    };
    std::vector<Registration> registrations;
};

} // namespace simhaptics
