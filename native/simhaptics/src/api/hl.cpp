// The haptic-rendering layer over the simulated device: each call checks its arguments,
// writes its journal line and hands the rest to the Toolkit. A misuse is one line on
// standard error and changes nothing.
#include "api/CallLines.h"
#include "api/Export.h"
#include "api/Guard.h"
#include "session/Toolkit.h"

#include <HL/hl.h>

using simhaptics::addContext;
using simhaptics::addDevice;
using simhaptics::guarded;
using simhaptics::JournalLine;
using simhaptics::reportFailedCall;
using simhaptics::Toolkit;

namespace {

constexpr char kNoSuchContext[] = "no such context (never made, or deleted already)";

// Used inside guarded throughout this file, so that a failure to make the instance ends the call
// with its fallback and not the client.
Toolkit &toolkit() { return Toolkit::instance(); }

// Takes the line by reference: the builder methods return the line they add to, so a chain on a
// temporary can be passed straight in and lives until the write is done.
void journal(const JournalLine &line) { toolkit().journal().write(line); }

} // namespace

extern "C" {

SIMHAPTICS_EXPORT HHLRC hlCreateContext(HHD device) {
    // The cast gives guarded its result type; a bare nullptr would make that std::nullptr_t, which
    // cannot hold the context.
    return guarded("hlCreateContext", static_cast<HHLRC>(nullptr), [&] {
        // A device that is not open gives a null context, journalled as 0, with no line on
        // standard error.
        const HHLRC context = toolkit().isOpen(device) ? toolkit().createContext(device) : nullptr;
        JournalLine line("hlCreateContext");
        addDevice(line, device).result();
        // The context was just made, so it is its own `known`; when it is null, addContext shows 0
        // before looking at `known`.
        journal(addContext(line, context, context));
        return context;
    });
}

// One device and one workspace: a context only names them, so making one current, or
// none (a null context), changes nothing the simulation keeps.
SIMHAPTICS_EXPORT void hlMakeCurrent(HHLRC context) {
    guarded("hlMakeCurrent", [&] {
        // The client's handle may point at a context already deleted, so it is looked up and its
        // number is read through the result.
        const HLcontext *known = toolkit().findContext(context);
        JournalLine line("hlMakeCurrent");
        journal(addContext(line, context, known));
        // Null is a proper request for no current context, so just an unknown handle is reported.
        if (context != nullptr && known == nullptr)
            reportFailedCall("hlMakeCurrent", kNoSuchContext);
    });
}

SIMHAPTICS_EXPORT void hlDeleteContext(HHLRC context) {
    guarded("hlDeleteContext", [&] {
        const HLcontext *known = toolkit().findContext(context);
        JournalLine line("hlDeleteContext");
        // Written before the deletion, because the line reads the context's number through
        // `known`.
        journal(addContext(line, context, known));
        // Unlike in hlMakeCurrent, null gets no exemption here.
        if (known == nullptr) return reportFailedCall("hlDeleteContext", kNoSuchContext);
        toolkit().deleteContext(known);
    });
}

SIMHAPTICS_EXPORT HLuint hlGenShapes(HLsizei range) {
    return guarded("hlGenShapes", HLuint{0}, [&] {
        const HLuint first = toolkit().genShapes(range);
        journal(JournalLine("hlGenShapes").count(range).result().count(first));
        return first;
    });
}

SIMHAPTICS_EXPORT void hlDeleteShapes(HLuint first, HLsizei range) {
    guarded("hlDeleteShapes", [&] {
        // Journalled ahead of the checks, so a refused call still shows with the arguments it was
        // given.
        journal(JournalLine("hlDeleteShapes").count(first).count(range));
        // Stops a zero or negative range before it reaches the Toolkit, and gives it a message of
        // its own.
        if (range < 1) return reportFailedCall("hlDeleteShapes", "the range must be at least 1");
        if (!toolkit().deleteShapes(first, range))
            reportFailedCall("hlDeleteShapes", "not all of them are shapes in use (never "
                                               "generated, or deleted already)");
    });
}

SIMHAPTICS_EXPORT void hlMatrixMode(HLenum mode) {
    guarded("hlMatrixMode", [&] {
        // The call's line goes first, here and in the calls below that return nothing to journal,
        // so that whatever the Toolkit journals while acting comes after it.
        journal(JournalLine("hlMatrixMode").constant(mode));
        toolkit().matrixMode(mode);
    });
}

SIMHAPTICS_EXPORT void hlLoadIdentity(void) {
    guarded("hlLoadIdentity", [&] {
        journal(JournalLine("hlLoadIdentity"));
        toolkit().loadIdentity();
    });
}

SIMHAPTICS_EXPORT void hlOrtho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top,
                               HLdouble zNear, HLdouble zFar) {
    guarded("hlOrtho", [&] {
        journal(JournalLine("hlOrtho")
                    .number(left)
                    .number(right)
                    .number(bottom)
                    .number(top)
                    .number(zNear)
                    .number(zFar));
        toolkit().ortho(left, right, bottom, top, zNear, zFar);
    });
}

SIMHAPTICS_EXPORT void hlBeginFrame(void) {
    guarded("hlBeginFrame", [&] {
        journal(JournalLine("hlBeginFrame"));
        toolkit().beginFrame();
    });
}

SIMHAPTICS_EXPORT void hlEndFrame(void) {
    guarded("hlEndFrame", [&] {
        journal(JournalLine("hlEndFrame"));
        toolkit().endFrame();
    });
}

SIMHAPTICS_EXPORT void hlBeginShape(HLenum type, HLuint shape) {
    guarded("hlBeginShape", [&] {
        journal(JournalLine("hlBeginShape").constant(type).count(shape));
        toolkit().beginShape(type, shape);
    });
}

SIMHAPTICS_EXPORT void hlEndShape(void) {
    guarded("hlEndShape", [&] {
        journal(JournalLine("hlEndShape"));
        toolkit().endShape();
    });
}

SIMHAPTICS_EXPORT void hlAddEventCallback(HLenum event, HLuint object, HLenum thread,
                                          HLeventProc callback, void *userdata) {
    guarded("hlAddEventCallback", [&] {
        // The callback and userdata are left out of the line: they are addresses, which can differ
        // from run to run.
        journal(JournalLine("hlAddEventCallback").constant(event).object(object).constant(thread));
        toolkit().addEventCallback(event, object, thread, callback, userdata);
    });
}

SIMHAPTICS_EXPORT void hlCheckEvents(void) {
    guarded("hlCheckEvents", [&] {
        journal(JournalLine("hlCheckEvents"));
        // A C++ exception from a callback run in here stops at guarded, which reports it and
        // returns to the client normally.
        toolkit().checkEvents();
    });
}

SIMHAPTICS_EXPORT void hlGetDoublev(HLenum pname, HLdouble *values) {
    guarded("hlGetDoublev", [&] {
        JournalLine line("hlGetDoublev");
        line.constant(pname);
        const std::optional<simhaptics::Vec3> value = toolkit().deviceValue(pname);
        // Without a value for `pname`, or without a place to put it, the line is written with no
        // result and `values` is not touched. Otherwise `values` must have room for three numbers.
        if (!value || values == nullptr) return journal(line);
        values[0] = value->x;
        values[1] = value->y;
        values[2] = value->z;
        journal(line.result().fixed(value->x).fixed(value->y).fixed(value->z));
    });
}

} // extern "C"
