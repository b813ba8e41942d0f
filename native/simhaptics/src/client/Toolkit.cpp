#include "client/Toolkit.h"

#include "client/PathFile.h"
#include "client/PathReach.h"
#include "client/PointerReach.h"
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

JournalLine &addContext(JournalLine &line, HHLRC context) {
    return line.count(context == nullptr ? 0 : context->number);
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
    } else if (state.clock || startServo(settings)) {
        device = ++state.devicesOpened;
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
        info.errorCode = state.pendingErrors.front();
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
    std::unique_ptr<StylusReach> reach;
    if (settings.stylus == Settings::Stylus::Pointer) {
        stylus = std::make_unique<PointerStylus>(*state.exchange);
        reach = std::make_unique<PointerReach>(settings.frameClockSteps > 0);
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
        state.recording = std::move(recording);
        ring = &state.recording->ring();
    }
    state.pointerStylus = settings.stylus == Settings::Stylus::Pointer;
    if (!settings.wholeViewport)
        state.region = std::make_unique<CaptureRegion>(std::move(reach), settings.frameClockSteps);
    state.exchange->publishMapping(state.mapping);
    state.clock = std::make_unique<ServoClock>(
        std::make_unique<ServoStep>(std::move(stylus), *state.exchange, ring),
        settings.frameClockSteps);
    return true;
}

void Toolkit::drainRecording() {
    if (state.recording) state.recording->drain();
}

// One line for each time the servo began to hold the contact, as the servo's state says.
void Toolkit::journalHolds() {
    const DeviceState device = state.exchange->device();
    if (device.holds == state.holdsJournaled) return;
    JournalLine line("hold");
    line.count(static_cast<long long>(device.lastHold))
        .word("ms: the stylus is outside the captured region; contact and proxy held until a "
              "capture covers it");
    const std::uint64_t more = device.holds - state.holdsJournaled - 1;
    if (more > 0) line.word("(after").count(static_cast<long long>(more)).word("more)");
    state.journal.write(line);
    state.holdsJournaled = device.holds;
}

void Toolkit::fail(HDerror code) { state.pendingErrors.push_back(code); }

// --- contexts, shapes and the workspace --------------------------------------------

HHLRC Toolkit::createContext(HHD device) {
    HHLRC context = nullptr;
    if (state.clock && device != HD_INVALID_HANDLE && device <= state.devicesOpened) {
        state.contexts.push_back(std::make_unique<HLcontext>(
            HLcontext{static_cast<unsigned int>(state.contexts.size() + 1)}));
        context = state.contexts.back().get();
    }
    JournalLine line("hlCreateContext");
    addHandle(line, device).result();
    state.journal.write(addContext(line, context));
    return context;
}

// One device and one workspace: a context only names them, so making one current
// changes nothing the simulation keeps.
void Toolkit::makeCurrent(HHLRC context) {
    JournalLine line("hlMakeCurrent");
    state.journal.write(addContext(line, context));
}

HLuint Toolkit::genShapes(HLsizei range) {
    HLuint first = 0;
    if (range > 0) {
        first = state.nextShape;
        state.nextShape += static_cast<HLuint>(range);
    }
    JournalLine line("hlGenShapes");
    state.journal.write(line.count(range).result().count(first));
    return first;
}

void Toolkit::matrixMode(HLenum mode) {
    state.currentMatrixMode = mode;
    state.journal.write(JournalLine("hlMatrixMode").constant(mode));
}

void Toolkit::loadIdentity() {
    state.journal.write(JournalLine("hlLoadIdentity"));
    if (state.currentMatrixMode == HL_TOUCHWORKSPACE) setMapping(WorkspaceMapping());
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
    if (state.currentMatrixMode == HL_TOUCHWORKSPACE)
        setMapping(
            state.mapping.after(WorkspaceMapping::fitting(left, right, bottom, top, zNear, zFar)));
}

void Toolkit::setMapping(const WorkspaceMapping &changed) {
    state.mapping = changed;
    state.exchange->publishMapping(state.mapping);
}

// --- frames and shapes ------------------------------------------------------------

void Toolkit::beginFrame() {
    state.journal.write(JournalLine("hlBeginFrame"));
    // A frame begun again before it ended starts over, keeping its room.
    if (state.frameSurfaces) {
        for (DepthSurface &surface : *state.frameSurfaces)
            state.reusable.push_back(std::move(surface));
        state.frameSurfaces->clear();
    }
    // The pointer is read while the client's GL context is current, before the frame's
    // steps run under the frame clock.
    if (state.clock && state.pointerStylus) {
        const PointerSample sample = state.pointer.sample(state.mapping);
        state.exchange->publishPointer(sample);
        if (state.region) state.region->pointerSampled(sample);
    }
    if (state.clock) state.clock->frame();
    journalHolds();
    drainRecording();
}

void Toolkit::endFrame() {
    state.journal.write(JournalLine("hlEndFrame"));
    frameSet();
    state.lastFrame = state.frameSurfaces;
    std::shared_ptr<const SurfaceSet> unused =
        state.exchange->publishSurfaces(std::move(state.frameSurfaces));
    if (unused) state.spareSet = std::move(unused);
    if (state.region) state.region->frameEnded();
    drainRecording();
}

void Toolkit::beginShape(HLenum type, HLuint shape) {
    state.journal.write(JournalLine("hlBeginShape").constant(type).count(shape));
    state.depthShapeOpen = type == HL_SHAPE_DEPTH_BUFFER;
    state.shapeId = shape;
}

void Toolkit::endShape() {
    state.journal.write(JournalLine("hlEndShape"));
    const bool depthShape = state.depthShapeOpen;
    state.depthShapeOpen = false;
    if (!depthShape) return;
    SurfaceSet &frame = frameSet();
    // A shape specified twice in a frame keeps its last surface.
    DepthSurface *earlier = findSurface(frame, state.shapeId);
    const DepthSurface *previous =
        state.lastFrame ? findSurface(*state.lastFrame, state.shapeId) : nullptr;
    ViewBox cover;
    const bool regional =
        state.region && state.region->cover(state.exchange->device(), state.mapping, &cover);
    DepthSurface captured = state.capture.capture(state.shapeId, previous,
                                                  earlier != nullptr ? std::move(*earlier)
                                                                     : takeReusable(state.shapeId),
                                                  regional ? &cover : nullptr);
    const SurfaceCapture::Unrenderable &beyond = state.capture.lastUnrenderable();
    const DepthSurface::Region &read = captured.region();
    if (beyond.found)
        state.journal.write(JournalLine("surface")
                                .count(state.shapeId)
                                .word("refused: a drawable of")
                                .count(beyond.width)
                                .word("x")
                                .count(beyond.height)
                                .word("pixels, larger than the GL renders:")
                                .count(beyond.mostWidth)
                                .word("x")
                                .count(beyond.mostHeight));
    else
        state.journal.write(JournalLine("surface")
                                .count(state.shapeId)
                                .fixed(captured.coverage())
                                .fixed(captured.zMin())
                                .fixed(captured.zMax())
                                .count(read.column)
                                .count(read.row)
                                .count(read.columns)
                                .count(read.rows));
    if (earlier != nullptr)
        *earlier = std::move(captured);
    else
        frame.push_back(std::move(captured));
}

SurfaceSet &Toolkit::frameSet() {
    if (!state.frameSurfaces) state.frameSurfaces = reuseSet();
    return *state.frameSurfaces;
}

// A set the servo no longer reads, emptied, its surfaces kept as room for this frame's
// captures: the one it gave up when it took the last frame's, so that two height maps
// per shape take turns. A new one only while the servo holds both (the first frames).
std::shared_ptr<SurfaceSet> Toolkit::reuseSet() {
    std::shared_ptr<const SurfaceSet> given = std::move(state.spareSet);
    if (!given) given = state.exchange->takeUnusedSurfaces();
    // Written only where this thread holds the one reference: nobody else reads it then.
    if (!given || given.use_count() != 1) return std::make_shared<SurfaceSet>();
    // Every set is made mutable, on this thread; the servo only reads them.
    std::shared_ptr<SurfaceSet> set = std::const_pointer_cast<SurfaceSet>(given);
    state.reusable.clear();
    for (DepthSurface &surface : *set) state.reusable.push_back(std::move(surface));
    set->clear();
    return set;
}

// Room for a capture of `shape`: its own older surface where there is one, whose height
// map may be equal already, or any other.
DepthSurface Toolkit::takeReusable(HLuint shape) {
    std::vector<DepthSurface> &room = state.reusable;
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
    state.callbacks.add(event, object, thread, callback, userdata);
}

void Toolkit::checkEvents() {
    state.journal.write(JournalLine("hlCheckEvents"));
    if (state.checking) return; // a callback's own check: its caller is delivering already
    state.checking = true;
    state.exchange->takeEvents(&state.delivering);
    // By index, against the size as it stands: a callback may shut the simulation down,
    // which empties `delivering` under this loop.
    for (std::size_t i = 0; i < state.delivering.size(); ++i) {
        const HapticEvent event = state.delivering[i];
        state.journal.write(JournalLine("event").constant(event.type).object(event.object));
        state.currentEvent = &event;
        state.callbacks.deliver(event);
    }
    state.currentEvent = nullptr;
    state.checking = false;
}

void Toolkit::getDoublev(HLenum pname, HLdouble *values) {
    const DeviceState device =
        state.currentEvent != nullptr ? state.currentEvent->device : state.exchange->device();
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
    if (state.clock) state.clock->stop();
    if (state.recording) state.recording->finish();
}

void Toolkit::shutdown() {
    state.clock.reset(); // joins the servo thread before what it uses goes
    if (state.recording) state.recording->finish();
    state = State();
}

void Toolkit::queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]) {
    const Vec3 position{viewPosition[0], viewPosition[1], viewPosition[2]};
    state.exchange->queueInjected(
        HapticEvent{event, object, DeviceState{position, position, Vec3{}}});
}

void Toolkit::injectPointer(const PointerState &pointer) { state.pointer.inject(pointer); }

bool Toolkit::lastSurface(HLuint shape, SurfaceInfo *info) const {
    const DepthSurface *surface =
        state.frameSurfaces ? findSurface(*state.frameSurfaces, shape) : nullptr;
    if (surface == nullptr && state.lastFrame) surface = findSurface(*state.lastFrame, shape);
    if (surface == nullptr) return false;
    info->shape = shape;
    info->coverage = surface->coverage();
    info->zMin = surface->zMin();
    info->zMax = surface->zMax();
    info->column = surface->region().column;
    info->row = surface->region().row;
    info->columns = surface->region().columns;
    info->rows = surface->region().rows;
    info->viewportWidth = surface->columns();
    info->viewportHeight = surface->rows();
    constexpr std::size_t kMapsPerShape = 2;
    info->keptBytes = state.capture.keptBytes(shape) +
                      kMapsPerShape * surface->heightMap().capacity() * sizeof(float);
    return true;
}

} // namespace simhaptics
