// The library's whole contact with the Java host: the bound host contract, the
// host object's monitor, and commands in and reports out as Messages.
//
// Every function runs on the thread that called the host's init, with that call's
// JNI environment. None returns an error: each succeeds or ends the process with
// status -1 after a line on standard error. A host that ends sessions (below) has a
// failed call into Java end the session instead: the lines are printed, the failure
// is kept (javaCallFailed) and the call returns.
#pragma once

#include "bridge/HostPolicy.h"
#include "bridge/Message.h"
#include "palpix/Words.h"

#include <jni.h>

struct JavaBindings {
    JNIEnv *env = nullptr;      // of the init call; valid on its thread only
    jobject host = nullptr;     // the HapticDevice; a local reference of the init call
    jobject listener = nullptr; // its hapticListener, read once at binding; local reference
    jfieldID initFailedFieldID = nullptr;
    jfieldID initDoneFieldID = nullptr;
    jfieldID disposeFieldID = nullptr;
    jfieldID messageReadyFieldID = nullptr;
    jfieldID commandFieldID = nullptr;
    jfieldID argsFieldID = nullptr;
    jfieldID IDFieldID = nullptr;
    jmethodID notifyMethodID = nullptr;
    jmethodID addMessageMethodID = nullptr;
    // Found only on a host whose sessions end without the process; null on a host that
    // binds the raw contract, whose lines and statuses stay as they are.
    jfieldID closeRequestedFieldID = nullptr; // with dispose: end the session only
    jfieldID failureCauseFieldID = nullptr;   // why a start failed, a word
    // Optional even on such a host; null where the host lacks them.
    jfieldID listenerFailedFieldID = nullptr;  // with closeRequested: the listener threw
    jfieldID quietStartFieldID = nullptr;      // no start-up line on standard output
    jfieldID windowSizeLimitFieldID = nullptr; // [px] written as a too large start fails
    jfieldID canvasWindowFieldID = nullptr;    // the X window of a canvas to draw in, or 0
    // Which kind of host is bound: decided by binding, from closeRequested.
    HostKind hostKind = HostKind::Raw;
    // A call into Java failed since binding, and the session is to end.
    bool callFailed = false;
};

// Written only by the gateway (bindJava, and a failed call); read by the gateway and the driver.
extern JavaBindings javaBindings;

// Resolves the host contract on `host`, afresh for each init call.
void bindJava(JNIEnv *env, jobject host);

// What the bound host's kind makes of each end.
inline const HostPolicy &hostPolicy() { return policyOf(javaBindings.hostKind); }

// The bound host's sessions end without ending the process: it has closeRequested.
inline bool hostEndsSessions() { return javaBindings.hostKind == HostKind::EndsSessions; }

// A call into Java failed since binding, and the session is to end; never true for a host
// that binds the raw contract, whose process ends at the failure.
inline bool javaCallFailed() { return javaBindings.callFailed; }

void enterHostMonitor();
void exitHostMonitor();

// Wakes one thread waiting on the host object; the caller holds its monitor.
void notifyHost();

// Takes the pending command into `message`, clears messageReady and notifies.
// The caller holds the monitor and has just read messageReady as set. Texts longer
// than the record holds are cut at a character boundary; a null text is taken empty.
// Allocates nothing: the text is read through a bounded buffer on the stack.
void readIncomingMessage(Message &message);

// Delivers a report to the host's listener; the MessageSink of the scene. Its two
// strings are deleted before it returns. On the device thread, a pause point as it
// returns (bridge/ProcessEnd.h).
void sendMessage(const Message *message);

// A report of the library's own: `command` and `args`, ID 0; built on the stack.
void sendReport(const char *command, const char *args);

// Why a session ended, in the args of its "stop" (hosts that end sessions only): the words
// the host reads them by (palpix/Words.h).
using palpix::words::kStopClosed;
using palpix::words::kStopDisposed;
using palpix::words::kStopListenerFailed;
using palpix::words::kStopStartFailed;
using palpix::words::kStopWindowClosed;
using palpix::words::kStopWindowSystemFailed;

// "stop", ID 0: with `cause` as its args to a host that ends sessions, with empty args to
// one that binds the raw contract. Sent even after a failed call into Java, so that a
// listener that can still hear it learns of the end.
void sendStop(const char *cause);

// Sets a String field of the host to `text`; the caller holds the monitor.
void writeHostText(jfieldID field, const char *text);

// An optional flag of the host: false where the host lacks the field.
inline bool readOptionalHostFlag(jfieldID field) {
    return field != nullptr &&
           javaBindings.env->GetBooleanField(javaBindings.host, field) == JNI_TRUE;
}

// Reads a host flag: set only when the field holds JNI_TRUE. Inline, since a frame
// reads two of them under the monitor.
inline bool readHostFlag(jfieldID field) {
    return javaBindings.env->GetBooleanField(javaBindings.host, field) == JNI_TRUE;
}

inline void writeHostFlag(jfieldID field, bool value) {
    javaBindings.env->SetBooleanField(javaBindings.host, field, value ? JNI_TRUE : JNI_FALSE);
}

// Sets an int field of the host, where it has the field.
inline void writeOptionalHostInt(jfieldID field, int value) {
    if (field != nullptr) javaBindings.env->SetIntField(javaBindings.host, field, value);
}
