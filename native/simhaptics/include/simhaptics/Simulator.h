// Test- and tool-facing controls of the simulated device. Not part of the toolkit
// interface (HD/hd.h, HL/hl.h): the haptics library never includes this header.
#pragma once

#include <HL/hl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace simhaptics {

// How the simulated device behaves. Read from the PALPIX_SIM_* environment at
// hdInitDevice unless a test has called useSettings first.
struct Settings {
    enum class Stylus { Path, Pointer };

    bool deviceAbsent = false;    // PALPIX_SIM_DEVICE=absent: hdInitDevice fails silently
    Stylus stylus = Stylus::Path; // PALPIX_SIM_STYLUS: the path below, or the mouse pointer
    std::string pathFile;         // PALPIX_SIM_PATH: stylus path; empty for the built-in path
    std::string traceFile;        // PALPIX_SIM_TRACE: journal; empty for none
    std::string recordFile;       // PALPIX_SIM_RECORD: a CSV line per servo step; empty for none
    int frameClockSteps = 0;      // PALPIX_SIM_CLOCK=frame:MS: 1 ms steps run per hlBeginFrame;
                                  // 0 runs a real-time servo thread at 1 kHz
    // PALPIX_SIM_CAPTURE=viewport: each hlEndShape reads the whole viewport; by default
    // (region) only where the stylus and the proxy can reach before the next capture.
    bool wholeViewport = false;
};

// Settings for every hdInitDevice until shutdown, in place of the environment.
void useSettings(const Settings &settings);

// Ends the simulation: stops the servo thread, closes the device and its contexts,
// forgets shapes, callbacks and queued events, and goes back to reading the
// environment. Lets one test process open the device again.
void shutdown();

// Queues an event as if the servo loop had raised it, merged with no other; it is
// delivered by the next hlCheckEvents, and during its callbacks HL_DEVICE_POSITION and
// HL_PROXY_POSITION read `viewPosition`, HL_DEVICE_FORCE none. Works with or without an open
// device.
void queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]);

// The mouse pointer as the window system reports it, relative to a window.
struct PointerState {
    int x = 0; // [px] right of the window's left edge; outside the window when < 0 or >= width
    int y = 0; // [px] down from the window's top edge, likewise
    int windowWidth = 0;  // [px]
    int windowHeight = 0; // [px]
    bool leftButton = false;
};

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
