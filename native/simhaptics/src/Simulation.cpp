/*
 * Carries out the toolkit's calls for one simulated device and journals them. Opening the device
 * starts the journal, if one is asked for, and the servo clock; from then on the client side and
 * the servo loop meet in the Exchange. Workspace mappings and finished frames go out through it,
 * and stylus positions and events come back. Shapes are read from the depth buffer at endShape,
 * gather in frameSurfaces, and reach the servo as one set at endFrame. Events wait until the
 * client calls checkEvents.
 */
#include "Simulation.h"

#include "SettingsReader.h"
#include "StylusPath.h"

#include <cstdio>
#include <cstdlib>

namespace simhaptics {

namespace {

void stopServoAtExit() { Simulation::instance().stopServo(); }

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

// Made on first use and never deleted, so code that runs late in process exit still finds it. The
// exit handler stops the servo, since no destructor of the Simulation will.
Simulation &Simulation::instance() {
    static Simulation *const simulation = [] {
        auto *made = new Simulation();
        std::atexit(stopServoAtExit);
        return made;
    }();
    return *simulation;
}

// --- device layer ---------------------------------------------------------------

HHD Simulation::initDevice(HDstring deviceName) {
    Settings settings;
    // The journal is started before the device name is looked at, so a call refused for its name
    // is journalled too.
    const bool usable = settingsForOpening(&settings) && startJournal(settings);
    HHD device = HD_INVALID_HANDLE;
    if (!usable) {
        fail(HD_DEVICE_CONFIG_ERROR);
    } else if (settings.deviceAbsent || deviceName != HD_DEFAULT_DEVICE) {
        fail(HD_DEVICE_NOT_FOUND);
    } else if (deviceOpen || startServo(settings)) {
        deviceOpen = true;
        // With a device open already, startServo is skipped: a second open shares the running loop
        // and gets handle 2 after 1.
        device = ++devicesOpened;
    } else {
        fail(HD_DEVICE_CONFIG_ERROR);
    }
    JournalLine line("hdInitDevice");
    line.word(deviceName == HD_DEFAULT_DEVICE ? "HD_DEFAULT_DEVICE" : deviceName).result();
    journal.write(addHandle(line, device));
    return device;
}

// Hands out the oldest error first, one per call, and HD_SUCCESS once the queue is empty.
HDErrorInfo Simulation::getError() {
    HDErrorInfo info{HD_SUCCESS, 0, HD_INVALID_HANDLE};
    if (!pendingErrors.empty()) {
        info.errorCode = pendingErrors.front();
        pendingErrors.pop_front();
    }
    journal.write(JournalLine("hdGetError").result().error(info.errorCode));
    return info;
}

bool Simulation::settingsForOpening(Settings *settings) {
    if (givenSettings) {
        *settings = *givenSettings;
        return true;
    }
    std::string error;
    if (readSettingsFromEnvironment(settings, &error)) return true;
    printLine(error);
    return false;
}

bool Simulation::startJournal(const Settings &settings) {
    // Having no trace file is not an error, and naming the file already in use leaves the journal
    // as it is.
    if (settings.traceFile.empty() || journal.file() == settings.traceFile) return true;
    if (journal.open(settings.traceFile)) return true;
    printLine("palpix-sim: " + settings.traceFile + ": cannot be written");
    return false;
}

bool Simulation::startServo(const Settings &settings) {
    StylusPath path = StylusPath::builtIn();
    std::string error;
    if (!settings.pathFile.empty() && !StylusPath::read(settings.pathFile, &path, &error)) {
        printLine(error);
        return false;
    }
    // Before the loop is made: its constructor takes the mapping from the exchange to place the
    // stylus at the path's start.
    exchange->publishMapping(mapping);
    clock = std::make_unique<ServoClock>(std::make_unique<ServoLoop>(std::move(path), *exchange),
                                         settings.frameClockSteps);
    return true;
}

void Simulation::fail(HDerror code) { pendingErrors.push_back(code); }

// --- contexts, shapes and the workspace --------------------------------------------

HHLRC Simulation::createContext(HHD device) {
    HHLRC context = nullptr;
    if (deviceOpen && device != HD_INVALID_HANDLE && device <= devicesOpened) {
        // Each context has its own allocation, so the pointers given to the client stay good when
        // the vector grows.
        contexts.push_back(
            std::make_unique<HLcontext>(HLcontext{static_cast<unsigned int>(contexts.size() + 1)}));
        context = contexts.back().get();
    }
    JournalLine line("hlCreateContext");
    addHandle(line, device).result();
    journal.write(addContext(line, context));
    return context;
}

// One device and one workspace: a context only names them, so making one current
// changes nothing the simulation keeps.
void Simulation::makeCurrent(HHLRC context) {
    JournalLine line("hlMakeCurrent");
    journal.write(addContext(line, context));
}

// Reserves consecutive ids and returns the first: from the start, a range of 3 gives 1 and the
// next call gives 4. A range below 1 reserves nothing and gives 0.
HLuint Simulation::genShapes(HLsizei range) {
    HLuint first = 0;
    if (range > 0) {
        first = nextShape;
        nextShape += static_cast<HLuint>(range);
    }
    JournalLine line("hlGenShapes");
    journal.write(line.count(range).result().count(first));
    return first;
}

void Simulation::matrixMode(HLenum mode) {
    currentMatrixMode = mode;
    journal.write(JournalLine("hlMatrixMode").constant(mode));
}

void Simulation::loadIdentity() {
    journal.write(JournalLine("hlLoadIdentity"));
    if (currentMatrixMode == HL_TOUCHWORKSPACE) setMapping(WorkspaceMapping());
}

void Simulation::ortho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top, HLdouble zNear,
                       HLdouble zFar) {
    journal.write(JournalLine("hlOrtho")
                      .number(left)
                      .number(right)
                      .number(bottom)
                      .number(top)
                      .number(zNear)
                      .number(zFar));
    // Builds on the mapping in force instead of replacing it, so a client that wants just this box
    // calls loadIdentity first.
    if (currentMatrixMode == HL_TOUCHWORKSPACE)
        setMapping(mapping.after(WorkspaceMapping::fitting(left, right, bottom, top, zNear, zFar)));
}

// The copy kept here is what the next ortho builds on and what startServo publishes, so a mapping
// set before the device opens is not lost.
void Simulation::setMapping(const WorkspaceMapping &changed) {
    mapping = changed;
    exchange->publishMapping(mapping);
}

// --- frames and shapes ------------------------------------------------------------

void Simulation::beginFrame() {
    journal.write(JournalLine("hlBeginFrame"));
    frameSurfaces.clear();
    // There is no clock until a device opens. Steps run here meet the surfaces of the last
    // endFrame, as this frame's are not published yet.
    if (clock) clock->frame();
}

void Simulation::endFrame() {
    journal.write(JournalLine("hlEndFrame"));
    // From here on the set is const and shared, so the servo can read it while the client builds
    // the next frame. A frame without shapes publishes an empty set: a shape stays touchable only
    // if it is specified again.
    lastFrame = std::make_shared<const SurfaceSet>(std::move(frameSurfaces));
    frameSurfaces = SurfaceSet();
    exchange->publishSurfaces(lastFrame);
}

void Simulation::beginShape(HLenum type, HLuint shape) {
    journal.write(JournalLine("hlBeginShape").constant(type).count(shape));
    shapeOpen = true;
    shapeType = type;
    shapeId = shape;
}

void Simulation::endShape() {
    journal.write(JournalLine("hlEndShape"));
    if (!shapeOpen || shapeType != HL_SHAPE_DEPTH_BUFFER) {
        shapeOpen = false;
        return;
    }
    shapeOpen = false;
    // Reads OpenGL's current state, so the viewport and matrices the shape was drawn with must
    // still be in force.
    DepthSurface captured = DepthSurface::capture(shapeId);
    captured.setRevision(revisionFor(captured));
    journal.write(JournalLine("surface")
                      .count(shapeId)
                      .fixed(captured.coverage())
                      .fixed(captured.zMin())
                      .fixed(captured.zMax()));
    // A shape specified twice in a frame keeps its last surface.
    for (DepthSurface &surface : frameSurfaces) {
        if (surface.shape() == shapeId) {
            surface = std::move(captured);
            return;
        }
    }
    frameSurfaces.push_back(std::move(captured));
}

// Compares with the same shape in the last ended frame: a first shape gets 1, keeps 1 while its
// heights stay the same, and gets a new number when they change. A shape left out of a frame gets
// a new number on its return, even with its old heights.
std::uint64_t Simulation::revisionFor(const DepthSurface &captured) {
    const DepthSurface *before = lastFrame ? findSurface(*lastFrame, captured.shape()) : nullptr;
    if (before != nullptr && before->sameAs(captured)) return before->revision();
    return ++revisions;
}

const DepthSurface *Simulation::findSurface(const SurfaceSet &set, HLuint shape) const {
    for (const DepthSurface &surface : set)
        if (surface.shape() == shape) return &surface;
    return nullptr;
}

// --- events and device state ------------------------------------------------------

void Simulation::addEventCallback(HLenum event, HLuint object, HLenum thread, HLeventProc callback,
                                  void *userdata) {
    journal.write(
        JournalLine("hlAddEventCallback").constant(event).object(object).constant(thread));
    callbacks.add(event, object, thread, callback, userdata);
}

void Simulation::checkEvents() {
    journal.write(JournalLine("hlCheckEvents"));
    if (checking) return; // a callback's own check: its caller is delivering already
    checking = true;
    exchange->takeEvents(&delivering);
    // By index, against the size as it stands: a callback may shut the simulation down,
    // which empties `delivering` under this loop.
    for (std::size_t i = 0; i < delivering.size(); ++i) {
        // A copy, because a callback that shuts the simulation down destroys the elements of
        // `delivering`.
        const HapticEvent event = delivering[i];
        journal.write(JournalLine("event").constant(event.type).object(event.object));
        // While the callback runs, getDoublev answers with the event's stylus, not the current
        // one.
        currentEvent = &event;
        callbacks.deliver(event);
    }
    currentEvent = nullptr;
    checking = false;
}

void Simulation::getDoublev(HLenum pname, HLdouble *values) {
    if (pname != HL_DEVICE_POSITION || values == nullptr) {
        journal.write(JournalLine("hlGetDoublev").constant(pname));
        return;
    }
    const Vec3 stylus = currentEvent != nullptr ? currentEvent->stylus : exchange->stylus();
    values[0] = stylus.x;
    values[1] = stylus.y;
    values[2] = stylus.z;
    journal.write(JournalLine("hlGetDoublev")
                      .constant(pname)
                      .result()
                      .fixed(stylus.x)
                      .fixed(stylus.y)
                      .fixed(stylus.z));
}

// --- test-facing ------------------------------------------------------------------

void Simulation::useSettings(const Settings &settings) { givenSettings = settings; }

void Simulation::stopServo() {
    if (clock) clock->stop();
}

// Handles, shape ids and revisions count from the start again after this. `checking` and
// `currentEvent` are left alone: when a callback calls this, the checkEvents that called it still
// has to finish, and clears both itself.
void Simulation::shutdown() {
    clock.reset(); // joins the servo thread before what it uses goes
    exchange = std::make_unique<Exchange>();
    givenSettings.reset();
    journal.close();
    pendingErrors.clear();
    deviceOpen = false;
    devicesOpened = 0;
    contexts.clear();
    nextShape = 1;
    currentMatrixMode = HL_TOUCHWORKSPACE;
    mapping = WorkspaceMapping();
    shapeOpen = false;
    frameSurfaces.clear();
    lastFrame.reset();
    revisions = 0;
    callbacks.clear();
    delivering.clear();
}

void Simulation::queueEvent(HLenum event, HLuint object, const HLdouble viewPosition[3]) {
    exchange->queueInjected(
        HapticEvent{event, object, Vec3{viewPosition[0], viewPosition[1], viewPosition[2]}});
}

bool Simulation::lastSurface(HLuint shape, SurfaceInfo *info) const {
    // The frame being built comes first; once endFrame has emptied it, the last ended one answers.
    // `info` is left as it was when neither has the shape.
    const DepthSurface *surface = findSurface(frameSurfaces, shape);
    if (surface == nullptr && lastFrame) surface = findSurface(*lastFrame, shape);
    if (surface == nullptr) return false;
    info->shape = shape;
    info->coverage = surface->coverage();
    info->zMin = surface->zMin();
    info->zMax = surface->zMax();
    return true;
}

} // namespace simhaptics
