// The controls of simhaptics/Simulator.h, over the module instance of the toolkit they
// are built with.
#include "api/Export.h"
#include "api/Guard.h"
#include "session/Toolkit.h"
#include "shared/DeviceModel.h"

#include <simhaptics/Simulator.h>

namespace simhaptics {

// Works directly on the toolkit's state. It holds nothing but a reference, so the exported
// functions below make a new one for each call, and what they set lives on in the toolkit.
class ToolkitControls {
public:
    explicit ToolkitControls(Toolkit &instance) : toolkit(instance) {}

    void useSettings(const Settings &settings) { toolkit.state.fixedSettings = settings; }

    void shutdown() {
        // The session ends first, while the state it runs on is still there; only then is the
        // state replaced by a fresh one, which also drops the settings from useSettings.
        toolkit.endSession();
        toolkit.state = Toolkit::State();
        toolkit.useHostSettings(nullptr, nullptr, 0);
    }

    void queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]) {
        // Copied out, so the caller's array need not outlive the call. The same position serves as
        // stylus and proxy, with a zero force.
        const Vec3 position{viewPosition[0], viewPosition[1], viewPosition[2]};
        toolkit.state.session.exchange->queueInjected(
            HapticEvent{event, object, DeviceState{position, position, Vec3{}}});
    }

    void injectPointer(const PointerState &pointer) {
        toolkit.state.session.pointer.inject(pointer);
    }

    bool lastSurface(HLuint shape, SurfaceInfo *info) const {
        const Toolkit::Session &session = toolkit.state.session;
        const DepthSurface *surface = session.surfaces.latest(shape);
        // Returns before anything is written, so the caller's info keeps its old contents.
        if (surface == nullptr) return false;
        info->shape = shape;
        info->coverage = surface->coverage();
        info->zMin = surface->zMin();
        info->zMax = surface->zMax();
        info->column = surface->region().column;
        info->row = surface->region().row;
        info->columns = surface->region().columns;
        info->rows = surface->region().rows;
        // The surface's own columns and rows are those of the whole viewport; the region is the
        // part of it that was read.
        info->viewportWidth = surface->columns();
        info->viewportHeight = surface->rows();
        constexpr std::size_t kMapsPerShape = 2;
        // Capacity rather than size, since room reserved but not filled is kept as well. A height
        // map with room for 10000 floats of 4 bytes adds 2 * 10000 * 4 = 80000 bytes to the
        // capture's share.
        info->keptBytes = session.capture.keptBytes(shape) +
                          kMapsPerShape * surface->heightMap().capacity() * sizeof(float);
        return true;
    }

    bool servoCounts(ServoCounts *counts) const {
        const Toolkit::Session &session = toolkit.state.session;
        // The session's clock tells whether a device is open; without it the counts are left as
        // they were.
        if (!session.clock) return false;
        // Both counts come from this one snapshot, so they belong to the same moment though the
        // servo runs on.
        const DeviceState device = session.exchange->device();
        // The device state carries its time, not a number of steps, so the steps are that time
        // divided by the length of one.
        counts->steps = static_cast<std::uint64_t>(device.time) / kServoStep;
        counts->heldSteps = device.heldSteps;
        return true;
    }

private:
    Toolkit &toolkit;
};

namespace {

ToolkitControls controls() { return ToolkitControls(Toolkit::instance()); }

} // namespace

SIMHAPTICS_EXPORT void useSettings(const Settings &settings) {
    guarded("useSettings", [&] { controls().useSettings(settings); });
}

SIMHAPTICS_EXPORT void shutdown() {
    guarded("shutdown", [] { controls().shutdown(); });
}

SIMHAPTICS_EXPORT void queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]) {
    guarded("queueEvent", [&] { controls().queueEvent(event, object, viewPosition); });
}

SIMHAPTICS_EXPORT void injectPointer(const PointerState &pointer) {
    controls().injectPointer(pointer);
}

SIMHAPTICS_EXPORT bool lastSurface(HLuint shape, SurfaceInfo *info) {
    return guarded("lastSurface", false, [&] { return controls().lastSurface(shape, info); });
}

SIMHAPTICS_EXPORT bool servoCounts(ServoCounts *counts) { return controls().servoCounts(counts); }

} // namespace simhaptics
