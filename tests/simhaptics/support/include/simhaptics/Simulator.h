// The tests' and benchmarks' controls of the simulated device, in the tests' variant of
// the library (simhaptics_testing) alone: what ships has the toolkit interface (HD/hd.h,
// HL/hl.h) and the host's settings (simhaptics/HostSettings.h), and nothing of this.
#pragma once

#include "pointer/PointerState.h"
#include "settings/Settings.h"

#include <HL/hl.h>

#include <cstddef>
#include <cstdint>

namespace simhaptics {

// Settings for every hdInitDevice until shutdown, in place of the host's settings and
// the environment.
void useSettings(const Settings &settings);

// Ends the simulation: stops the servo thread, closes the device and its contexts,
// forgets shapes, callbacks and queued events, and goes back to reading the
// environment and to no host settings. Lets one test process open the device again.
void shutdown();

// Queues an event as if the servo loop had raised it, merged with no other; it is
// delivered by the next hlCheckEvents, and during its callbacks HL_DEVICE_POSITION and
// HL_PROXY_POSITION read `viewPosition`, HL_DEVICE_FORCE none. Works with or without an open
// device.
void queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]);

// From the next hlBeginFrame on, the pointer stylus takes these states instead of the
// window system's pointer: one each hlBeginFrame, oldest first, and the last one again
// when none is left. Until the device's session ends (hdDisableDevice) or shutdown.
void injectPointer(const PointerState &pointer);

// What the last hlEndShape of a shape captured.
struct SurfaceInfo {
    HLuint shape = 0;
    double coverage = 0; // fraction of the region read that the shape covers
    double zMin = 0;     // lowest and highest front-surface z in the region [view units]
    double zMax = 0;
    // The region read [px from the viewport's lower left corner], and the viewport.
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    // [bytes] kept for the shape from frame to frame: the capture's depths of it and the
    // two height maps that take turns, each counted as large as this one's room.
    std::size_t keptBytes = 0;
};

// False when the shape has no surface (never specified, or not in the last frame).
bool lastSurface(HLuint shape, SurfaceInfo *info);

// The servo's steps in the open device's session, and those of them that held the contact
// because the stylus lay outside the region read.
struct ServoCounts {
    std::uint64_t steps = 0;
    std::uint64_t heldSteps = 0;
};

// False while no device is open.
bool servoCounts(ServoCounts *counts);

} // namespace simhaptics
