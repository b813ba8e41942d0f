#include "shared/Exchange.h"

namespace simhaptics {

namespace {

// Events queued between two checks of the client, beyond which the servo would have to
// grow the queue: motions merge, so only touches and untouches pile up.
constexpr std::size_t kEventRoom = 1024;

} // namespace

Exchange::Exchange() { events.reserve(kEventRoom); }

std::shared_ptr<const SurfaceSet>
Exchange::publishSurfaces(std::shared_ptr<const SurfaceSet> published) {
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const SurfaceSet> unused =
        surfacesNew ? std::move(surfaces) : std::move(unusedSurfaces);
    surfaces = std::move(published);
    surfacesNew = true;
    return unused;
}

std::shared_ptr<const SurfaceSet> Exchange::takeUnusedSurfaces() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::move(unusedSurfaces);
}

void Exchange::publishMapping(const WorkspaceMapping &published) {
    std::lock_guard<std::mutex> lock(mutex);
    mapping = published;
    mappingNew = true;
}

void Exchange::takeNews(std::shared_ptr<const SurfaceSet> *servoSurfaces,
                        WorkspaceMapping *servoMapping) {
    std::lock_guard<std::mutex> lock(mutex);
    if (surfacesNew) {
        unusedSurfaces = std::move(*servoSurfaces);
        *servoSurfaces = std::move(surfaces);
    }
    if (mappingNew) *servoMapping = mapping;
    surfacesNew = mappingNew = false;
}

void Exchange::publishPointer(const PointerSample &sample) {
    std::lock_guard<std::mutex> lock(mutex);
    pointer = sample;
    pointerNew = true;
}

bool Exchange::takePointer(PointerSample *sample) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!pointerNew) return false;
    *sample = pointer;
    pointerNew = false;
    return true;
}

void Exchange::queueRaised(const HapticEvent &event) {
    std::lock_guard<std::mutex> lock(mutex);
    const bool merges = event.type == HL_EVENT_MOTION;
    if (merges && lastMerges && !events.empty())
        events.back() = event;
    else
        events.push_back(event);
    lastMerges = merges;
}

void Exchange::queueInjected(const HapticEvent &event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
    lastMerges = false;
}

void Exchange::takeEvents(std::vector<HapticEvent> *taken) {
    std::lock_guard<std::mutex> lock(mutex);
    taken->assign(events.begin(), events.end());
    events.clear();
    lastMerges = false;
}

void Exchange::setDevice(const DeviceState &device) {
    std::lock_guard<std::mutex> lock(mutex);
    latestDevice = device;
}

DeviceState Exchange::device() {
    std::lock_guard<std::mutex> lock(mutex);
    return latestDevice;
}

} // namespace simhaptics
