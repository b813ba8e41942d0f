#include "shared/Exchange.h"

#include <mutex>

namespace simhaptics {

namespace {

// Events queued between two checks of the client, beyond which the servo would have to
// grow the queue: motions merge, so only touches and untouches pile up.
constexpr std::size_t kEventRoom = 1024;

using Lock = std::lock_guard<PriorityInheritingMutex>;

} // namespace

Exchange::Exchange() { events.reserve(kEventRoom); }

std::shared_ptr<const SurfaceSet>
Exchange::publishSurfaces(std::shared_ptr<const SurfaceSet> published) {
    const Lock lock(mutex);
    std::shared_ptr<const SurfaceSet> unused =
        surfaces ? std::move(surfaces) : std::move(unusedSurfaces);
    surfaces = std::move(published);
    return unused;
}

std::shared_ptr<const SurfaceSet> Exchange::takeUnusedSurfaces() {
    const Lock lock(mutex);
    return std::move(unusedSurfaces);
}

void Exchange::publishMapping(const WorkspaceMapping &published) {
    const Lock lock(mutex);
    mapping = published;
    mappingNew = true;
}

void Exchange::takeNews(std::shared_ptr<const SurfaceSet> *servoSurfaces,
                        WorkspaceMapping *servoMapping) {
    const Lock lock(mutex);
    if (surfaces) {
        unusedSurfaces = std::move(*servoSurfaces);
        *servoSurfaces = std::move(surfaces);
    }
    if (mappingNew) *servoMapping = mapping;
    mappingNew = false;
}

void Exchange::publishPointer(const PointerSample &sample) { pointer.publish(sample); }

bool Exchange::takePointer(PointerSample *sample) { return pointer.take(sample); }

void Exchange::queueRaised(const HapticEvent &event) {
    const Lock lock(mutex);
    const bool merges = event.type == HL_EVENT_MOTION;
    if (merges && lastMerges && !events.empty())
        events.back() = event;
    else
        events.push_back(event);
    lastMerges = merges;
}

void Exchange::queueInjected(const HapticEvent &event) {
    const Lock lock(mutex);
    events.push_back(event);
    lastMerges = false;
}

void Exchange::takeEvents(std::vector<HapticEvent> *taken) {
    // The queue trades buffers with `taken`, so the room goes there first: nothing is
    // allocated under the lock, and the servo gets a buffer with room.
    taken->clear();
    taken->reserve(kEventRoom);
    const Lock lock(mutex);
    events.swap(*taken);
    lastMerges = false;
}

void Exchange::setDevice(const DeviceState &device) { latestDevice.publish(device); }

DeviceState Exchange::device() { return latestDevice.latest(); }

} // namespace simhaptics
