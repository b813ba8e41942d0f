/*
 * Carries out the client's device, context and workspace calls on one process-wide state. Opening
 * a device settles the settings, opens the journal and starts the servo if no clock exists yet;
 * further devices share that session, and closing the last one ends it. Failed opens are queued
 * for getError. Mapping changes reach the servo steps through the exchange, and servoLifetime
 * keeps the exit handler apart from the replacing of clock and recording.
 */
#include "session/Toolkit.h"

#include "capture/PathReach.h"
#include "capture/SurfaceCapture.h"
#include "outputs/QuotedValue.h"
#include "outputs/Recording.h"
#include "pointer/PointerReach.h"
#include "servo/PathStylus.h"
#include "servo/PointerStylus.h"
#include "settings/PathFile.h"
#include "settings/SettingsReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace simhaptics {

namespace {

void stopWhenExiting() { Toolkit::instance().stopAtExit(); }

// [steps] how long the servo thread can record before the client must write: 2 s.
constexpr std::size_t kRecordRingSteps = 2048;

void printLine(const std::string &line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace

Toolkit &Toolkit::instance() {
    // Allocated and not deleted, so no static destructor takes it away from code still running at
    // exit; stopAtExit does the closing instead. The initialiser runs once, so the handler is
    // registered once.
    static Toolkit *const simulation = [] {
        auto *made = new Toolkit();
        std::atexit(stopWhenExiting);
        return made;
    }();
    return *simulation;
}

// --- device layer ---------------------------------------------------------------

HHD Toolkit::initDevice(HDstring deviceName) {
    Settings settings;
    const bool usable = settingsForOpening(&settings) && startJournal(settings);
    HHD device = HD_INVALID_HANDLE;
    if (!usable) {
        fail(HD_DEVICE_CONFIG_ERROR);
    } else if (settings.deviceAbsent || deviceName != HD_DEFAULT_DEVICE) {
        fail(HD_DEVICE_NOT_FOUND);
    } else if (state.session.clock || startServo(settings)) {
        // An existing clock is shared: a second open skips startServo, so the stylus, recording
        // and clock settings stay those the session started with. The count rises before use, so a
        // handle closed earlier in the session is not given out again.
        device = ++state.session.devicesOpened;
        state.session.openDevices.push_back(device);
    } else {
        fail(HD_DEVICE_CONFIG_ERROR);
    }
    return device;
}

// Oldest error first, each reported once; with none pending, HD_SUCCESS.
HDErrorInfo Toolkit::getError() {
    HDErrorInfo info{HD_SUCCESS, 0, HD_INVALID_HANDLE};
    if (!state.pendingErrors.empty()) {
        info = state.pendingErrors.front();
        state.pendingErrors.pop_front();
    }
    return info;
}

// Fixed settings stand in for the environment's and the host's and skip the warnings about unknown
// names, but their files must still be distinct.
bool Toolkit::settingsForOpening(Settings *settings) {
    std::string error;
    GivenSettings given;
    if (state.fixedSettings) {
        *settings = *state.fixedSettings;
    } else {
        HostValues host;
        {
            // Copied under the lock, so that reading the settings and printing happen outside it.
            const std::lock_guard<std::mutex> lock(hostSettingsLock);
            host = hostSettings;
        }
        // Warnings: the device still opens.
        for (const std::string &unknown :
             {unknownSettingsInEnvironment(), unknownHostSettings(host)})
            if (!unknown.empty()) printLine(unknown);
        given = givenSettings(host);
        if (!readSettings(given, settings, &error)) {
            printLine(error);
            return false;
        }
    }
    if (checkFilesDistinct(*settings, &error, given.names)) return true;
    printLine(error);
    return false;
}

// Replaces the earlier host settings as a whole. A pair with a null name or value is skipped; null
// arrays or a count of 0 leave none. A running servo is not affected.
void Toolkit::useHostSettings(const char *const *names, const char *const *values, int count) {
    HostValues given;
    for (int i = 0; names != nullptr && values != nullptr && i < count; ++i)
        if (names[i] != nullptr && values[i] != nullptr) given.emplace_back(names[i], values[i]);
    const std::lock_guard<std::mutex> lock(hostSettingsLock);
    hostSettings = std::move(given);
}

bool Toolkit::startJournal(const Settings &settings) {
    // The journal is kept outside the session, so a device opened again goes on with a file
    // already open; an empty name leaves the journal as it is.
    if (settings.traceFile.empty() || state.journal.file() == settings.traceFile) return true;
    if (state.journal.open(settings.traceFile)) return true;
    printLine("palpix-sim: " + quotedValue(settings.traceFile) + ": cannot be written");
    return false;
}

// What can be refused comes first: a bad path file or an unwritable recording returns false before
// the session's fields change.
bool Toolkit::startServo(const Settings &settings) {
    std::unique_ptr<StylusSource> stylus;
    std::unique_ptr<StylusReach> reach;
    if (settings.stylus == Settings::Stylus::Pointer) {
        stylus = std::make_unique<PointerStylus>(*state.session.exchange);
        reach = std::make_unique<PointerReach>();
    } else {
        StylusPath path = StylusPath::builtIn();
        std::string error;
        if (!settings.pathFile.empty() && !readStylusPath(settings.pathFile, &path, &error)) {
            printLine(error);
            return false;
        }
        auto followed = std::make_shared<const StylusPath>(std::move(path));
        stylus = std::make_unique<PathStylus>(followed);
        reach = std::make_unique<PathReach>(followed);
    }
    StepRing *ring = nullptr;
    std::unique_ptr<Recording> recording;
    if (!settings.recordFile.empty()) {
        // Under the frame clock a frame's steps are written at its hlBeginFrame, so the
        // ring holds them all; the servo thread has the ring's length to wait for a frame.
        const std::size_t ringSteps = std::max<std::size_t>(
            kRecordRingSteps, static_cast<std::size_t>(settings.frameClockSteps));
        recording = std::make_unique<Recording>();
        if (!recording->open(settings.recordFile, ringSteps)) {
            printLine("palpix-sim: " + quotedValue(settings.recordFile) + ": cannot be written");
            return false;
        }
        ring = &recording->ring();
    }
    state.session.pointerStylus = settings.stylus == Settings::Stylus::Pointer;
    if (!settings.wholeViewport)
        state.session.region =
            std::make_unique<CaptureRegion>(std::move(reach), settings.frameClockSteps);
    // Published before the step is made, because ServoStep's constructor takes the mapping from
    // the exchange to place the stylus. With frameClockSteps 0, ServoClock's constructor also
    // starts the thread, so what the steps use must be ready by then.
    state.session.exchange->publishMapping(state.session.mapping);
    auto clock = std::make_unique<ServoClock>(
        std::make_unique<ServoStep>(std::move(stylus), *state.session.exchange, ring),
        settings.frameClockSteps);
    // Held only to hand the two over, so that the exit handler sees both or neither. Moving the
    // unique_ptr leaves the Recording where it is, and `ring` stays valid.
    const std::lock_guard<std::mutex> lock(servoLifetime);
    state.session.recording = std::move(recording);
    state.session.clock = std::move(clock);
    return true;
}

void Toolkit::fail(HDerror code, HHD device) {
    state.pendingErrors.push_back(HDErrorInfo{code, 0, device});
}

bool Toolkit::isOpen(HHD device) const {
    const std::vector<HHD> &open = state.session.openDevices;
    return std::find(open.begin(), open.end(), device) != open.end();
}

bool Toolkit::hasContexts(HHD device) const {
    const auto &made = state.session.contexts;
    return std::any_of(made.begin(), made.end(),
                       [device](const auto &context) { return context->device == device; });
}

// `device` must be open (see isOpen), as erase needs a real element.
void Toolkit::disableDevice(HHD device) {
    std::vector<HHD> &open = state.session.openDevices;
    open.erase(std::find(open.begin(), open.end(), device));
    if (open.empty()) endSession();
}

// The servo thread is joined before what it uses goes; the recording is written out in
// full, and a new session's open starts its file afresh.
void Toolkit::endSession() {
    const std::lock_guard<std::mutex> lock(servoLifetime);
    state.session.clock.reset();
    if (state.session.recording) state.session.recording->finish();
    // Contexts, mapping and shape identifiers start afresh too; the journal and the pending errors
    // are outside the session and stay.
    state.session = Session();
}

// --- contexts, shapes and the workspace --------------------------------------------

HHLRC Toolkit::createContext(HHD device) {
    Session &session = state.session;
    // Each context is its own allocation, so its handle stays valid while the vector grows.
    session.contexts.push_back(
        std::make_unique<HLcontext>(HLcontext{++session.contextsMade, device}));
    return session.contexts.back().get();
}

// Compares addresses without reading through `context`, so an unknown or null handle yields null.
const HLcontext *Toolkit::findContext(HHLRC context) const {
    for (const std::unique_ptr<HLcontext> &made : state.session.contexts)
        if (made.get() == context) return made.get();
    return nullptr;
}

// `context` must be one that findContext knows, as erase needs a real element.
void Toolkit::deleteContext(const HLcontext *context) {
    auto &made = state.session.contexts;
    made.erase(std::find_if(made.begin(), made.end(),
                            [context](const auto &known) { return known.get() == context; }));
}

HLuint Toolkit::genShapes(HLsizei range) { return state.session.shapes.reserve(range); }

bool Toolkit::deleteShapes(HLuint first, HLsizei range) {
    return state.session.shapes.release(first, range);
}

void Toolkit::matrixMode(HLenum mode) { state.session.currentMatrixMode = mode; }

void Toolkit::loadIdentity() {
    if (state.session.currentMatrixMode == HL_TOUCHWORKSPACE) setMapping(WorkspaceMapping());
}

void Toolkit::ortho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top, HLdouble zNear,
                    HLdouble zFar) {
    // Combined with the mapping in force, not put in its place: two calls without a loadIdentity
    // between them build on each other.
    if (state.session.currentMatrixMode == HL_TOUCHWORKSPACE)
        setMapping(state.session.mapping.after(
            WorkspaceMapping::fitting(left, right, bottom, top, zNear, zFar)));
}

// The client's copy and the exchange's change together; a servo step takes the new mapping at its
// start.
void Toolkit::setMapping(const WorkspaceMapping &changed) {
    state.session.mapping = changed;
    state.session.exchange->publishMapping(state.session.mapping);
}

// --- the exit ---------------------------------------------------------------------

void Toolkit::stopAtExit() {
    // A session's end holds it only for calls that do not wait; were one stopped after
    // all, the process ends without this (see lockForExit).
    const std::unique_lock<std::mutex> lock = lockForExit(servoLifetime);
    // Without the lock another thread may be replacing the clock and the recording, so neither is
    // touched. With it, the thread is joined before the recording is finished; the clock is
    // stopped but not destroyed, so a later frame() just returns.
    if (lock.owns_lock()) {
        if (state.session.clock) state.session.clock->stop();
        if (state.session.recording) state.session.recording->finishAtExit();
    }
    state.journal.closeAtExit();
}

} // namespace simhaptics
