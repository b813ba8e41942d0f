// The client side of the simulated device: what each toolkit call does. hd.cpp, hl.cpp
// and Simulator.cpp only forward to the one instance.
//
// Threads: everything here belongs to the client thread (the toolkit's caller) except
// `exchange`, which guards itself, and what `clock` runs on the servo thread.
#pragma once

#include "client/EventCallbacks.h"
#include "client/Journal.h"
#include "client/PointerSampler.h"
#include "client/Recording.h"
#include "client/ShapeIds.h"
#include "client/SurfaceCapture.h"
#include "servo/ServoClock.h"
#include "shared/DepthSurface.h"
#include "shared/Exchange.h"
#include "shared/HapticEvent.h"
#include "shared/Workspace.h"

#include <HD/hd.h>
#include <HL/hl.h>
#include <simhaptics/Simulator.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

struct HLcontext {
    unsigned int number; // 1 for the first context of the session
    HHD device;          // the device it was made on
};

namespace simhaptics {

class Toolkit {
public:
    // Made on first use and never destroyed, so that nothing is torn down under the
    // servo thread while exit runs; an exit handler stops that thread first.
    static Toolkit &instance();

    HHD initDevice(HDstring deviceName);
    HDErrorInfo getError();
    void failOpen() { fail(HD_DEVICE_CONFIG_ERROR); } // an open that was cut short
    void disableDevice(HHD device);

    HHLRC createContext(HHD device);
    void makeCurrent(HHLRC context);
    void deleteContext(HHLRC context);
    HLuint genShapes(HLsizei range);
    void deleteShapes(HLuint first, HLsizei range);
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
    void getDoublev(HLenum pname, HLdouble *values);

    void useSettings(const Settings &settings);
    void shutdown();
    void queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]);
    bool lastSurface(HLuint shape, SurfaceInfo *info) const;
    void injectPointer(const PointerState &pointer);

    // Ends the servo thread and writes out the recording; for the exit handler.
    void stopAtExit();

private:
    // A session: from the first hdInitDevice that opens the device until hdDisableDevice
    // closes the last one open; then a new one is made by assignment, so that the next
    // open starts as the first did.
    struct Session {
        unsigned int devicesOpened = 0;
        std::vector<HHD> openDevices;
        unsigned int contextsMade = 0;
        std::vector<std::unique_ptr<HLcontext>> contexts;
        ShapeIds shapes;
        HLenum currentMatrixMode = HL_TOUCHWORKSPACE;
        WorkspaceMapping mapping;

        bool depthShapeOpen = false; // from hlBeginShape(HL_SHAPE_DEPTH_BUFFER) to hlEndShape
        HLuint shapeId = 0;
        // Surfaces are made in sets and height maps that the servo has given back, so
        // that a running frame allocates nothing (see reuseSet).
        std::shared_ptr<SurfaceSet> frameSurfaces;   // of the frame being specified, from its
                                                     // first shape on; nullptr before
        std::shared_ptr<const SurfaceSet> lastFrame; // of the last frame ended; also the servo's
        std::shared_ptr<const SurfaceSet> spareSet;  // given back at a publish, not yet reused
        std::vector<DepthSurface> reusable;          // of an older frame: room for captures
        SurfaceCapture capture;                      // also numbers the surfaces' revisions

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
        std::optional<Settings> givenSettings; // by useSettings, until shutdown
        Journal journal;
        std::deque<HDErrorInfo> pendingErrors;
        Session session;
    };

    Toolkit() = default;

    bool settingsForOpening(Settings *settings);
    bool startJournal(const Settings &settings);
    bool startServo(const Settings &settings);
    void fail(HDerror code, HHD device = HD_INVALID_HANDLE);
    bool isOpen(HHD device) const;
    HLcontext *findContext(HHLRC context) const;
    void endSession();
    void setMapping(const WorkspaceMapping &mapping);
    void drainRecording();
    SurfaceSet &frameSet();
    std::shared_ptr<SurfaceSet> reuseSet();
    DepthSurface takeReusable(HLuint shape);

    State state;
};

} // namespace simhaptics
