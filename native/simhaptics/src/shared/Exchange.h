// The one hand-off between the client thread (the toolkit's caller) and the servo
// step: surfaces, the workspace mapping and pointer samples go client -> servo, taken at
// the start of a step; events, the device state and the surfaces the servo no longer reads
// go servo -> client. Surfaces, the mapping and events are guarded by `mutex`, which a
// step takes once at its start and once for each event it raises; the pointer and the
// device state, handed over every frame and every step, go by a slot of their own each,
// without a lock. The lock passes its waiter's priority on to its holder and is held only
// for a copy or a swap, never across a callback: a client thread preempted while holding
// it cannot keep the servo waiting long.
//
// Neither side allocates or frees under the lock, and the servo nowhere here: the surfaces
// it gives up go back to the client, which reuses their height maps, and the event queue
// has room reserved.
#pragma once

#include "shared/DepthSurface.h"
#include "shared/HapticEvent.h"
#include "shared/LatestValue.h"
#include "shared/PointerSample.h"
#include "shared/PriorityInheritingMutex.h"
#include "shared/Vec3.h"
#include "shared/Workspace.h"

#include <memory>
#include <vector>

namespace simhaptics {

class Exchange {
public:
    Exchange();

    // Client thread: the surfaces of the frame just ended, never nullptr. Gives back a
    // set that the servo no longer reads, or nullptr: the one the servo gave up since the
    // last publish, or the last published one when the servo never took it.
    std::shared_ptr<const SurfaceSet> publishSurfaces(std::shared_ptr<const SurfaceSet> surfaces);
    // Client thread: the set the servo gave up since the last publish, or nullptr.
    std::shared_ptr<const SurfaceSet> takeUnusedSurfaces();
    // Client thread: the mapping just set.
    void publishMapping(const WorkspaceMapping &mapping);

    // Servo: replaces `surfaces` and `mapping` with what was published since the last
    // call, where anything was; the surfaces replaced go back to the client.
    void takeNews(std::shared_ptr<const SurfaceSet> *surfaces, WorkspaceMapping *mapping);

    // Client thread, at hlBeginFrame: the pointer for the pointer stylus. Servo: takes
    // the latest one published since the last call; false when there is none.
    void publishPointer(const PointerSample &sample);
    bool takePointer(PointerSample *sample);

    // Servo: queues an event it raised. A motion right after another motion not yet
    // taken replaces it, so that a client that checks rarely gets the latest position
    // once, not a backlog; touch and untouch are never merged or lost.
    void queueRaised(const HapticEvent &event);

    // Client thread: queues an event a test injects, merged with none.
    void queueInjected(const HapticEvent &event);

    // Client thread: every queued event, oldest first, into `events` (what it held is
    // dropped), and empties the queue, which keeps its room.
    void takeEvents(std::vector<HapticEvent> *events);

    void setDevice(const DeviceState &device); // servo
    DeviceState device();                      // client thread

private:
    PriorityInheritingMutex mutex;              // guards what follows, up to `pointer`
    std::shared_ptr<const SurfaceSet> surfaces; // published by the client; nullptr once the
                                                // servo took it
    // Given up by the servo, taken by the client. Empty whenever the servo takes new
    // surfaces, since every publish in between takes it: the servo never drops a set.
    std::shared_ptr<const SurfaceSet> unusedSurfaces;
    WorkspaceMapping mapping; // written by the client, read by the servo
    bool mappingNew = false;
    std::vector<HapticEvent> events; // written by the servo, taken by the client
    bool lastMerges = false;         // the last queued event is a raised motion

    LatestValue<PointerSample> pointer;    // written by the client, read by the servo
    LatestValue<DeviceState> latestDevice; // written by the servo, read by the client
};

} // namespace simhaptics
