#include "client/Toolkit.h"

#include "client/PathFile.h"
#include "client/Recording.h"
#include "client/SettingsReader.h"
#include "client/SurfaceCapture.h"
#include "servo/PathStylus.h"
#include "servo/PointerStylus.h"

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

JournalLine &addHandle(JournalLine &line, HHD device) {
    return device == HD_INVALID_HANDLE ? line.word("HD_INVALID_HANDLE") : line.count(device);
}

// A context the session does not know (deleted, or never made) is not read: "invalid".
JournalLine &addContext(JournalLine &line, HHLRC context, const HLcontext *known) {
    if (context == nullptr) return line.count(0);
    return known == nullptr ? line.word("invalid") : line.count(known->number);
}

void misuse(const char *call, const char *what) {
    std::fprintf(stderr, "palpix-sim: %s: %s\n", call, what);
    std::fflush(stderr);
}

} // namespace

Toolkit &Toolkit::instance() {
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
        device = ++state.session.devicesOpened;
        state.session.openDevices.push_back(device);
    } else {
        fail(HD_DEVICE_CONFIG_ERROR);
    }
    JournalLine line("hdInitDevice");
    line.word(deviceName == HD_DEFAULT_DEVICE ? "HD_DEFAULT_DEVICE" : deviceName).result();
    state.journal.write(addHandle(line, device));
    return device;
}

HDErrorInfo Toolkit::getError() {
    HDErrorInfo info{HD_SUCCESS, 0, HD_INVALID_HANDLE};
    if (!state.pendingErrors.empty()) {
        info = state.pendingErrors.front();
        state.pendingErrors.pop_front();
    }
    state.journal.write(JournalLine("hdGetError").result().error(info.errorCode));
    return info;
}

bool Toolkit::settingsForOpening(Settings *settings) {
    if (state.givenSettings) {
        *settings = *state.givenSettings;
        return true;
    }
    std::string error;
    if (readSettingsFromEnvironment(settings, &error)) return true;
    printLine(error);
    return false;
}

bool Toolkit::startJournal(const Settings &settings) {
    if (settings.traceFile.empty() || state.journal.file() == settings.traceFile) return true;
    if (state.journal.open(settings.traceFile)) return true;
    printLine("palpix-sim: " + settings.traceFile + ": cannot be written");
    return false;
}

bool Toolkit::startServo(const Settings &settings) {
    std::unique_ptr<StylusSource> stylus;
    if (settings.stylus == Settings::Stylus::Pointer) {
        stylus = std::make_unique<PointerStylus>(*state.session.exchange);
    } else {
        StylusPath path = StylusPath::builtIn();
        std::string error;
        if (!settings.pathFile.empty() && !readStylusPath(settings.pathFile, &path, &error)) {
            printLine(error);
            return false;
        }
        stylus = std::make_unique<PathStylus>(std::move(path));
    }
    StepRing *ring = nullptr;
    if (!settings.recordFile.empty()) {
        // Under the frame clock a frame's steps are written at its hlBeginFrame, so the
        // ring holds them all; the servo thread has the ring's length to wait for a frame.
        const std::size_t ringSteps = std::max<std::size_t>(
            kRecordRingSteps, static_cast<std::size_t>(settings.frameClockSteps));
        auto recording = std::make_unique<Recording>();
        if (!recording->open(settings.recordFile, ringSteps)) {
            printLine("palpix-sim: " + settings.recordFile + ": cannot be written");
            return false;
        }
        state.session.recording = std::move(recording);
        ring = &state.session.recording->ring();
    }
    state.session.pointerStylus = settings.stylus == Settings::Stylus::Pointer;
    state.session.exchange->publishMapping(state.session.mapping);
    state.session.clock = std::make_unique<ServoClock>(
        std::make_unique<ServoStep>(std::move(stylus), *state.session.exchange, ring),
        settings.frameClockSteps);
    return true;
}

void Toolkit::drainRecording() {
    if (state.session.recording) state.session.recording->drain();
}

void Toolkit::fail(HDerror code, HHD device) {
    state.pendingErrors.push_back(HDErrorInfo{code, 0, device});
}

bool Toolkit::isOpen(HHD device) const {
    const std::vector<HHD> &open = state.session.openDevices;
    return std::find(open.begin(), open.end(), device) != open.end();
}

void Toolkit::disableDevice(HHD device) {
    JournalLine line("hdDisableDevice");
    state.journal.write(addHandle(line, device));
    Session &session = state.session;
    if (!isOpen(device)) return fail(HD_DEVICE_NOT_OPEN, device);
    const bool inUse = std::any_of(session.contexts.begin(), session.contexts.end(),
                                   [device](const auto &made) { return made->device == device; });
    if (inUse) return fail(HD_DEVICE_IN_USE, device);
    session.openDevices.erase(
        std::find(session.openDevices.begin(), session.openDevices.end(), device));
    if (session.openDevices.empty()) endSession();
}

// The servo thread is joined before what it uses goes; the recording is written out in
// full, and a new session's open starts its file afresh.
void Toolkit::endSession() {
    state.session.clock.reset();
    if (state.session.recording) state.session.recording->finish();
    state.session = Session();
}

// --- contexts, shapes and the workspace --------------------------------------------

HHLRC Toolkit::createContext(HHD device) {
    Session &session = state.session;
    HHLRC context = nullptr;
    if (isOpen(device)) {
        session.contexts.push_back(
            std::make_unique<HLcontext>(HLcontext{++session.contextsMade, device}));
        context = session.contexts.back().get();
    }
    JournalLine line("hlCreateContext");
    addHandle(line, device).result();
    state.journal.write(addContext(line, context, context));
    return context;
}

HLcontext *Toolkit::findContext(HHLRC context) const {
    for (const std::unique_ptr<HLcontext> &made : state.session.contexts)
        if (made.get() == context) return made.get();
    return nullptr;
}

// One device and one workspace: a context only names them, so making one current, or
// none (a null context), changes nothing the simulation keeps.
void Toolkit::makeCurrent(HHLRC context) {
    const HLcontext *known = findContext(context);
    JournalLine line("hlMakeCurrent");
    state.journal.write(addContext(line, context, known));
    if (context != nullptr && known == nullptr)
        misuse("hlMakeCurrent", "no such context (never made, or deleted already)");
}

void Toolkit::deleteContext(HHLRC context) {
    Session &session = state.session;
    HLcontext *known = findContext(context);
    JournalLine line("hlDeleteContext");
    state.journal.write(addContext(line, context, known));
    if (known == nullptr)
        return misuse("hlDeleteContext", "no such context (never made, or deleted already)");
    session.contexts.erase(std::find_if(session.contexts.begin(), session.contexts.end(),
                                        [known](const auto &made) { return made.get() == known; }));
}

HLuint Toolkit::genShapes(HLsizei range) {
    const HLuint first = state.session.shapes.reserve(range);
    JournalLine line("hlGenShapes");
    state.journal.write(line.count(range).result().count(first));
    return first;
}

void Toolkit::deleteShapes(HLuint first, HLsizei range) {
    state.journal.write(JournalLine("hlDeleteShapes").count(first).count(range));
    if (range < 1) return misuse("hlDeleteShapes", "the range must be at least 1");
    if (!state.session.shapes.release(first, range))
        misuse("hlDeleteShapes", "not all of them are shapes in use (never generated, or "
                                 "deleted already)");
}

void Toolkit::matrixMode(HLenum mode) {
    state.session.currentMatrixMode = mode;
    state.journal.write(JournalLine("hlMatrixMode").constant(mode));
}

void Toolkit::loadIdentity() {
    state.journal.write(JournalLine("hlLoadIdentity"));
    if (state.session.currentMatrixMode == HL_TOUCHWORKSPACE) setMapping(WorkspaceMapping());
}

void Toolkit::ortho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top, HLdouble zNear,
                    HLdouble zFar) {
    state.journal.write(JournalLine("hlOrtho")
                            .number(left)
                            .number(right)
                            .number(bottom)
                            .number(top)
                            .number(zNear)
                            .number(zFar));
    if (state.session.currentMatrixMode == HL_TOUCHWORKSPACE)
        setMapping(state.session.mapping.after(
            WorkspaceMapping::fitting(left, right, bottom, top, zNear, zFar)));
}

void Toolkit::setMapping(const WorkspaceMapping &changed) {
    state.session.mapping = changed;
    state.session.exchange->publishMapping(state.session.mapping);
}

// --- frames and shapes ------------------------------------------------------------

void Toolkit::beginFrame() {
    state.journal.write(JournalLine("hlBeginFrame"));
    // A frame begun again before it ended starts over, keeping its room.
    if (state.session.frameSurfaces) {
        for (DepthSurface &surface : *state.session.frameSurfaces)
            state.session.reusable.push_back(std::move(surface));
        state.session.frameSurfaces->clear();
    }
    // The pointer is read while the client's GL context is current, before the frame's
    // steps run under the frame clock.
    if (state.session.clock && state.session.pointerStylus)
        state.session.exchange->publishPointer(state.session.pointer.sample(state.session.mapping));
    if (state.session.clock) state.session.clock->frame();
    drainRecording();
}

void Toolkit::endFrame() {
    state.journal.write(JournalLine("hlEndFrame"));
    frameSet();
    state.session.lastFrame = state.session.frameSurfaces;
    std::shared_ptr<const SurfaceSet> unused =
        state.session.exchange->publishSurfaces(std::move(state.session.frameSurfaces));
    if (unused) state.session.spareSet = std::move(unused);
    drainRecording();
}

void Toolkit::beginShape(HLenum type, HLuint shape) {
    state.journal.write(JournalLine("hlBeginShape").constant(type).count(shape));
    state.session.depthShapeOpen = type == HL_SHAPE_DEPTH_BUFFER;
    state.session.shapeId = shape;
}

void Toolkit::endShape() {
    state.journal.write(JournalLine("hlEndShape"));
    const bool depthShape = state.session.depthShapeOpen;
    state.session.depthShapeOpen = false;
    if (!depthShape) return;
    SurfaceSet &frame = frameSet();
    // A shape specified twice in a frame keeps its last surface.
    DepthSurface *earlier = findSurface(frame, state.session.shapeId);
    const DepthSurface *previous =
        state.session.lastFrame ? findSurface(*state.session.lastFrame, state.session.shapeId)
                                : nullptr;
    DepthSurface captured = state.session.capture.capture(
        state.session.shapeId, previous,
        earlier != nullptr ? std::move(*earlier) : takeReusable(state.session.shapeId));
    state.journal.write(JournalLine("surface")
                            .count(state.session.shapeId)
                            .fixed(captured.coverage())
                            .fixed(captured.zMin())
                            .fixed(captured.zMax()));
    if (earlier != nullptr)
        *earlier = std::move(captured);
    else
        frame.push_back(std::move(captured));
}

SurfaceSet &Toolkit::frameSet() {
    if (!state.session.frameSurfaces) state.session.frameSurfaces = reuseSet();
    return *state.session.frameSurfaces;
}

// A set the servo no longer reads, emptied, its surfaces kept as room for this frame's
// captures: the one it gave up when it took the last frame's, so that two height maps
// per shape take turns. A new one only while the servo holds both (the first frames).
std::shared_ptr<SurfaceSet> Toolkit::reuseSet() {
    std::shared_ptr<const SurfaceSet> given = std::move(state.session.spareSet);
    if (!given) given = state.session.exchange->takeUnusedSurfaces();
    // Written only where this thread holds the one reference: nobody else reads it then.
    if (!given || given.use_count() != 1) return std::make_shared<SurfaceSet>();
    // Every set is made mutable, on this thread; the servo only reads them.
    std::shared_ptr<SurfaceSet> set = std::const_pointer_cast<SurfaceSet>(given);
    state.session.reusable.clear();
    for (DepthSurface &surface : *set) state.session.reusable.push_back(std::move(surface));
    set->clear();
    return set;
}

// Room for a capture of `shape`: its own older surface where there is one, whose height
// map may be equal already, or any other.
DepthSurface Toolkit::takeReusable(HLuint shape) {
    std::vector<DepthSurface> &room = state.session.reusable;
    auto found = std::find_if(room.begin(), room.end(),
                              [shape](const DepthSurface &s) { return s.shape() == shape; });
    if (found == room.end() && !room.empty()) found = room.end() - 1;
    if (found == room.end()) return DepthSurface(shape, 0, 0, DepthSurface::ViewToGrid{}, {});
    DepthSurface taken = std::move(*found);
    room.erase(found);
    return taken;
}

// --- events and device state ------------------------------------------------------

void Toolkit::addEventCallback(HLenum event, HLuint object, HLenum thread, HLeventProc callback,
                               void *userdata) {
    state.journal.write(
        JournalLine("hlAddEventCallback").constant(event).object(object).constant(thread));
    state.session.callbacks.add(event, object, thread, callback, userdata);
}

void Toolkit::checkEvents() {
    state.journal.write(JournalLine("hlCheckEvents"));
    if (state.session.checking) return; // a callback's own check: its caller is delivering already
    state.session.checking = true;
    state.session.exchange->takeEvents(&state.session.delivering);
    // By index, against the size as it stands: a callback may shut the simulation down,
    // which empties `delivering` under this loop.
    for (std::size_t i = 0; i < state.session.delivering.size(); ++i) {
        const HapticEvent event = state.session.delivering[i];
        state.journal.write(JournalLine("event").constant(event.type).object(event.object));
        state.session.currentEvent = &event;
        state.session.callbacks.deliver(event);
    }
    state.session.currentEvent = nullptr;
    state.session.checking = false;
}

void Toolkit::getDoublev(HLenum pname, HLdouble *values) {
    const DeviceState device = state.session.currentEvent != nullptr
                                   ? state.session.currentEvent->device
                                   : state.session.exchange->device();
    const Vec3 *value = pname == HL_DEVICE_POSITION  ? &device.stylus
                        : pname == HL_PROXY_POSITION ? &device.proxy
                        : pname == HL_DEVICE_FORCE   ? &device.force
                                                     : nullptr;
    if (value == nullptr || values == nullptr) {
        state.journal.write(JournalLine("hlGetDoublev").constant(pname));
        return;
    }
    values[0] = value->x;
    values[1] = value->y;
    values[2] = value->z;
    state.journal.write(JournalLine("hlGetDoublev")
                            .constant(pname)
                            .result()
                            .fixed(value->x)
                            .fixed(value->y)
                            .fixed(value->z));
}

// --- test-facing ------------------------------------------------------------------

void Toolkit::useSettings(const Settings &settings) { state.givenSettings = settings; }

void Toolkit::stopAtExit() {
    if (state.session.clock) state.session.clock->stop();
    if (state.session.recording) state.session.recording->finish();
}

void Toolkit::shutdown() {
    endSession();
    state = State();
}

void Toolkit::queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]) {
    const Vec3 position{viewPosition[0], viewPosition[1], viewPosition[2]};
    state.session.exchange->queueInjected(
        HapticEvent{event, object, DeviceState{position, position, Vec3{}}});
}

void Toolkit::injectPointer(const PointerState &pointer) { state.session.pointer.inject(pointer); }

bool Toolkit::lastSurface(HLuint shape, SurfaceInfo *info) const {
    const DepthSurface *surface =
        state.session.frameSurfaces ? findSurface(*state.session.frameSurfaces, shape) : nullptr;
    if (surface == nullptr && state.session.lastFrame)
        surface = findSurface(*state.session.lastFrame, shape);
    if (surface == nullptr) return false;
    info->shape = shape;
    info->coverage = surface->coverage();
    info->zMin = surface->zMin();
    info->zMax = surface->zMax();
    return true;
}

} // namespace simhaptics
