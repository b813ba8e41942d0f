#include "shared/Exchange.h"

namespace simhaptics {

void Exchange::publishSurfaces(std::shared_ptr<const SurfaceSet> published) {
    std::lock_guard<std::mutex> lock(mutex);
    surfaces.swap(published);
    surfacesNew = true;
}

void Exchange::publishMapping(const WorkspaceMapping &published) {
    std::lock_guard<std::mutex> lock(mutex);
    mapping = published;
    mappingNew = true;
}

void Exchange::takeNews(std::shared_ptr<const SurfaceSet> *servoSurfaces,
                        WorkspaceMapping *servoMapping) {
    std::lock_guard<std::mutex> lock(mutex);
    if (surfacesNew) *servoSurfaces = surfaces;
    if (mappingNew) *servoMapping = mapping;
    surfacesNew = mappingNew = false;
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
    taken->clear();
    std::lock_guard<std::mutex> lock(mutex);
    taken->swap(events);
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
