// The one hand-off between the client thread (the toolkit's caller) and the servo
// step: surfaces and the workspace mapping go client -> servo, taken at the start of a
// step; events and the device state go servo -> client. Every member is guarded by
// `mutex`, held only for a copy or a swap, never across a callback.
#pragma once

#include "shared/DepthSurface.h"
#include "shared/HapticEvent.h"
#include "shared/Vec3.h"
#include "shared/Workspace.h"

#include <memory>
#include <mutex>
#include <vector>

namespace simhaptics {

class Exchange {
public:
    // Client thread: the surfaces of the frame just ended, and the mapping just set.
    void publishSurfaces(std::shared_ptr<const SurfaceSet> surfaces);
    void publishMapping(const WorkspaceMapping &mapping);

    // Servo: replaces `surfaces` and `mapping` with what was published since the last
    // call, where anything was.
    void takeNews(std::shared_ptr<const SurfaceSet> *surfaces, WorkspaceMapping *mapping);

    // Servo: queues an event it raised. A motion right after another motion not yet
    // taken replaces it, so that a client that checks rarely gets the latest position
    // once, not a backlog; touch and untouch are never merged or lost.
    void queueRaised(const HapticEvent &event);

    // Client thread: queues an event a test injects, merged with none.
    void queueInjected(const HapticEvent &event);

    // Client thread: moves every queued event, oldest first, into `events` (cleared).
    void takeEvents(std::vector<HapticEvent> *events);

    void setDevice(const DeviceState &device); // servo
    DeviceState device();                      // client thread

private:
    std::mutex mutex;
    std::shared_ptr<const SurfaceSet> surfaces; // written by the client, taken by the servo
    bool surfacesNew = false;
    WorkspaceMapping mapping; // written by the client, read by the servo
    bool mappingNew = false;
    std::vector<HapticEvent> events; // written by the servo, taken by the client
    bool lastMerges = false;         // the last queued event is a raised motion
    DeviceState latestDevice;        // written by the servo
};

} // namespace simhaptics
