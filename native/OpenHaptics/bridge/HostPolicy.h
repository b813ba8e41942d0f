// The two kinds of host, and everything in which they differ, in one place.
//
// A host of the raw contract binds only the raw fields: every failure ends its process, the
// window's close button too (GLUT's own handling), and its lines and statuses stay as they
// always were. A host that ends sessions (its class has `closeRequested`) calls init once per
// session: a close, the close button or a failed call into Java ends only the session.
#pragma once

enum class HostKind { Raw, EndsSessions };

struct HostPolicy {
    HostKind kind;
    bool windowCloseEndsSession;  // else GLUT ends the process as the window closes
    bool closeRequestEndsSession; // a dispose together with closeRequested ends the session only
    bool failedCallEndsSession;   // else a failed call into Java ends the process
    bool stopCarriesCause;        // "stop"'s args say why the session ended; else they are empty
    bool reportsStartFailure;     // failureCause (and windowSizeLimit) say why a start failed
    bool refusesOversizeWindow;   // else a window beyond what the GL renders is made smaller
    bool returnsFromInit;         // init returns at the session's end; else GLUT's loop never does
    bool shownReportCarriesArea;  // "window.display"'s args: the window's place; else empty
};

constexpr HostPolicy kRawHostPolicy{HostKind::Raw, false, false, false, false,
                                    false,         false, false, false};
constexpr HostPolicy kSessionHostPolicy{
    HostKind::EndsSessions, true, true, true, true, true, true, true, true};

constexpr const HostPolicy &policyOf(HostKind kind) {
    return kind == HostKind::EndsSessions ? kSessionHostPolicy : kRawHostPolicy;
}
