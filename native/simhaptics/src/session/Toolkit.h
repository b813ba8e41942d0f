// The client side of the simulated device: what each toolkit call does. The calls'
// public layer (hd.cpp, hl.cpp) checks their arguments and writes their journal lines;
// what it hands on here is what the simulation does, and the lines that report its own
// doings ("surface", "hold", "event"). The tests' variant of the library adds its controls
// (simhaptics/Simulator.h), which reach the state here as ToolkitControls. Defined by
// job: devices, contexts and the workspace in Toolkit.cpp, frames and shapes in
// ToolkitFrames.cpp, events in ToolkitEvents.cpp.
//
// Threads: everything here belongs to the client thread (the toolkit's caller) except
// `exchange`, which guards itself, and what `clock` runs on the servo thread.
#pragma once

#include "api/Context.h"
#include "capture/CaptureRegion.h"
#include "capture/SurfaceCapture.h"
#include "capture/SurfacePool.h"
#include "outputs/Journal.h"
#include "outputs/Recording.h"
#include "pointer/PointerSampler.h"
#include "servo/ServoClock.h"
#include "session/EventCallbacks.h"
#include "session/ShapeIds.h"
#include "settings/Settings.h"
#include "settings/SettingsReader.h"
#include "shared/DepthSurface.h"
#include "shared/Exchange.h"
#include "shared/HapticEvent.h"
#include "shared/Workspace.h"

#include <HD/hd.h>
#include <HL/hl.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace simhaptics {

class Toolkit {
public:
    // Made on first use and never destroyed, so that nothing is torn down under the
    // servo thread while exit runs; an exit handler stops that thread first.
    static Toolkit &instance();

    // The journal, for the calls' lines.
    Journal &journal() { return state.journal; }

    // HD_INVALID_HANDLE when the device did not open; the cause is then pending.
    HHD initDevice(HDstring deviceName);
    HDErrorInfo getError();
    void fail(HDerror code, HHD device = HD_INVALID_HANDLE); // pending for hdGetError
    void failOpen() { fail(HD_DEVICE_CONFIG_ERROR); }        // an open that was cut short
    bool isOpen(HHD device) const;
    bool hasContexts(HHD device) const;
    void disableDevice(HHD device); // open, with no context left

    HHLRC createContext(HHD device); // open
    // The session's context that `context` names, or nullptr; never reads through it.
    const HLcontext *findContext(HHLRC context) const;
    void deleteContext(const HLcontext *context);
    HLuint genShapes(HLsizei range);
    bool deleteShapes(HLuint first, HLsizei range); // false: not all of them in use
    void matrixMode(HLenum mode);
    void loadIdentity();
    void ortho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top, HLdouble zNear,
               HLdouble zFar);
    void beginFrame();
    void endFrame();
    void beginShape(HLenum type, HLuint shape);
    void endShape();
    void addEventCallback(HLenum event, HLuint object, HLenum thread, HLeventProc callback,
                          void *userdata);
    void checkEvents();
    // What `pname` reads now (during a callback: at its event), or nothing for a query
    // the device does not know.
    std::optional<Vec3> deviceValue(HLenum pname) const;

    // The host's settings from now on, in place of those it gave before; any thread.
    void useHostSettings(const char *const *names, const char *const *values, int count);

    // Ends the servo thread and writes out the recording; for the exit handler.
    void stopAtExit();

private:
    friend class ToolkitControls;

    // A session: from the first hdInitDevice that opens the device until hdDisableDevice
    // closes the last one open; then a new one is made by assignment, so that the next
    // open starts as the first did.
    struct Session {
        unsigned int devicesOpened = 0;                   // handles given out: the next is one more
        std::vector<HHD> openDevices;                     // not yet disabled
        unsigned int contextsMade = 0;                    // likewise for the contexts' numbers
        std::vector<std::unique_ptr<HLcontext>> contexts; // not yet deleted
        ShapeIds shapes;
        HLenum currentMatrixMode = HL_TOUCHWORKSPACE;
        WorkspaceMapping mapping;

        bool depthShapeOpen = false; // from hlBeginShape(HL_SHAPE_DEPTH_BUFFER) to hlEndShape
        HLuint shapeId = 0;
        SurfacePool surfaces;
        SurfaceCapture capture; // also numbers the surfaces' revisions
        // What a capture must cover; nullptr while the device is closed or the whole
        // viewport is read (PALPIX_SIM_CAPTURE=viewport).
        std::unique_ptr<CaptureRegion> region;
        std::uint64_t holdsJournaled = 0; // of the servo's holds, those the journal has said

        EventCallbacks callbacks;
        std::vector<HapticEvent> delivering;       // taken by hlCheckEvents, being delivered
        const HapticEvent *currentEvent = nullptr; // during a callback: whose position to report
        bool checking = false;                     // inside hlCheckEvents

        bool pointerStylus = false; // the mouse drives the stylus (PALPIX_SIM_STYLUS=pointer)
        PointerSampler pointer;

        std::unique_ptr<Recording> recording; // while recording; its ring outlives `clock`
        std::unique_ptr<Exchange> exchange = std::make_unique<Exchange>();
        std::unique_ptr<ServoClock> clock; // exactly while the device is open; uses `exchange`
    };

    // Everything from the first call until shutdown, which resets it by assignment. The
    // journal carries on from one session to the next.
    struct State {
        // Fixed by the tests' controls, in place of the host's and the environment's.
        std::optional<Settings> fixedSettings;
        Journal journal;
        std::deque<HDErrorInfo> pendingErrors;
        Session session;
    };

    Toolkit() = default;

    bool settingsForOpening(Settings *settings);
    bool startJournal(const Settings &settings);
    bool startServo(const Settings &settings);
    void endSession();
    void setMapping(const WorkspaceMapping &mapping);
    void drainRecording();
    void journalHolds();

    State state;
    // The host's settings, which a host may give on another thread than the toolkit's.
    std::mutex hostSettingsLock;
    HostValues hostSettings; // guarded by hostSettingsLock
    // Held where the servo clock and the recording are made and where they end: the exit
    // handler may run on another thread than the client's, while a session ends.
    std::mutex servoLifetime;
};

} // namespace simhaptics
