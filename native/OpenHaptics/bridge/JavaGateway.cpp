#include "bridge/JavaGateway.h"

#include "bridge/ConsoleLine.h"
#include "bridge/LocalRef.h"
#include "bridge/ModifiedUtf8.h"
#include "bridge/ProcessEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

JavaBindings javaBindings;

namespace {

constexpr int kFailureStatus = -1;

// FindClass takes internal names; a field signature takes the descriptor.
constexpr char kListenerClassName[] = PALPIX_HOST_PACKAGE_PATH "/HapticListener";
constexpr char kListenerDescriptor[] = "L" PALPIX_HOST_PACKAGE_PATH "/HapticListener;";
constexpr char kObjectClassName[] = "java/lang/Object";
constexpr char kBooleanSignature[] = "Z";
constexpr char kStringSignature[] = "Ljava/lang/String;";
constexpr char kIntSignature[] = "I";
constexpr char kLongSignature[] = "J";
constexpr char kNotifySignature[] = "()V";
constexpr char kAddMessageSignature[] = "(Ljava/lang/String;Ljava/lang/String;I)V";

constexpr char kExceptionLine[] = "Exception occurred!!!";
constexpr char kListenerCallLine[] = "Could not call hapticListener.send()";
constexpr char kNotifyCallLine[] = "Could not call notify()";
constexpr char kMonitorEnterLine[] = "Could not allocate memory for monitor enter";
constexpr char kMonitorExitLine[] = "Could not release memory for monitor exit ";
constexpr char kNewStringLine[] = "Could not make a Java string for the message";
constexpr char kCopyTextLine[] = "Could not copy the host's text";
constexpr char kWriteTextLine[] = "Could not write a text field of the host";

// A host text is read at most this many UTF-16 units at a time: each unit gives at
// least one byte, so as many units as the field has bytes always fill it.
constexpr jsize kMaxUnitsRead = std::max(kCommandSize, kArgsSize);
constexpr int kMaxBytesPerUnit = 3; // [bytes] modified UTF-8 of one UTF-16 unit

[[noreturn]] void fail(const char *line) {
    printLine(stderr, line);
    std::exit(kFailureStatus);
}

// The end of a failed call into Java: the process's for a host of the raw contract, the
// session's for one that ends sessions. The description clears the exception.
void failedCall() {
    javaBindings.env->ExceptionDescribe();
    if (!hostPolicy().failedCallEndsSession) std::exit(kFailureStatus);
    javaBindings.callFailed = true;
}

// True when the call failed and the session is to end, after the lines of the failure
// and the VM's description of the exception.
bool failedOnException(const char *line) {
    if (!javaBindings.env->ExceptionCheck()) return false;
    printLine(stderr, kExceptionLine);
    printLine(stderr, line);
    failedCall();
    return true;
}

// A field that a host of the raw contract lacks: its lookup's NoSuchFieldError is cleared.
jfieldID optionalField(jclass hostClass, const char *name, const char *signature) {
    const jfieldID field = javaBindings.env->GetFieldID(hostClass, name, signature);
    if (field == nullptr) javaBindings.env->ExceptionClear();
    return field;
}

template <typename T> T required(T result, const char *line) {
    if (result == nullptr) fail(line);
    return result;
}

jfieldID requiredField(jclass hostClass, const char *name, const char *signature,
                       const char *line) {
    return required(javaBindings.env->GetFieldID(hostClass, name, signature), line);
}

// Copies a host string into a record's field: at most size - 1 bytes of modified
// UTF-8, cut at a character boundary, then a NUL. A null string gives an empty text.
void copyHostText(jstring text, char *field, int size) {
    if (text == nullptr) {
        field[0] = '\0';
        return;
    }
    JNIEnv *env = javaBindings.env;
    const jsize units =
        std::min({env->GetStringLength(text), static_cast<jsize>(size), kMaxUnitsRead});
    // JNI promises no NUL after the region's bytes, so the copy counts them from the
    // region's UTF-16 units and ends the text there itself.
    jchar region[kMaxUnitsRead];
    field[0] = '\0'; // what a failed copy leaves
    env->GetStringRegion(text, 0, units, region);
    if (failedOnException(kCopyTextLine)) return;
    const std::size_t bytes = modifiedUtf8Size(region, static_cast<std::size_t>(units));
    char utf[kMaxBytesPerUnit * kMaxUnitsRead + 1]; // and room for a NUL the VM may add
    env->GetStringUTFRegion(text, 0, units, utf);
    if (failedOnException(kCopyTextLine)) return;
    copyModifiedUtf8(field, static_cast<std::size_t>(size), utf, bytes);
}

// Null, after the failure's lines, when the VM could not make the string.
jstring newJavaString(const char *text) {
    jstring string = javaBindings.env->NewStringUTF(text);
    if (string == nullptr) {
        printLine(stderr, kNewStringLine);
        failedCall();
    }
    return string;
}

void deliver(const Message *message) {
    const JavaCallScope inJava;
    const JavaBindings &b = javaBindings;
    LocalRef command(b.env, newJavaString(message->command));
    if (command.get() == nullptr) return;
    LocalRef args(b.env, newJavaString(message->args));
    if (args.get() == nullptr) return;
    b.env->CallVoidMethod(b.listener, b.addMessageMethodID, command.get(), args.get(),
                          static_cast<jint>(message->ID));
    failedOnException(kListenerCallLine);
    command.reset();
    args.reset();
}

// A raw host never has them, so it is not asked for them either.
void bindSessionFields(jclass hostType) {
    JavaBindings &b = javaBindings;
    const bool sessions = hostEndsSessions();
    b.failureCauseFieldID = sessions ? requiredField(hostType, "failureCause", kStringSignature,
                                                     "failed to find the failureCause field id")
                                     : nullptr;
    b.listenerFailedFieldID =
        sessions ? optionalField(hostType, "listenerFailed", kBooleanSignature) : nullptr;
    b.quietStartFieldID =
        sessions ? optionalField(hostType, "quietStart", kBooleanSignature) : nullptr;
    b.windowSizeLimitFieldID =
        sessions ? optionalField(hostType, "windowSizeLimit", kIntSignature) : nullptr;
    b.canvasWindowFieldID =
        sessions ? optionalField(hostType, "canvasWindow", kLongSignature) : nullptr;
}

} // namespace

void bindJava(JNIEnv *env, jobject host) {
    JavaBindings &b = javaBindings;
    b.env = env;
    b.host = host;
    LocalRef hostClass(env,
                       required(env->GetObjectClass(host), "Could not find the Haptics class"));
    LocalRef listenerClass(env, required(env->FindClass(kListenerClassName),
                                         "Could not find the haptic listener class"));
    LocalRef objectClass(
        env, required(env->FindClass(kObjectClassName), "Could not find te Object class"));

    auto hostType = static_cast<jclass>(hostClass.get());
    b.initFailedFieldID = requiredField(hostType, "initFailed", kBooleanSignature,
                                        "failed to find the initFailed field id");
    b.initDoneFieldID =
        requiredField(hostType, "initDone", kBooleanSignature, "failed to find initDone field id");
    b.disposeFieldID = requiredField(hostType, "dispose", kBooleanSignature,
                                     "failed to find the disposeFieldID field id");
    b.messageReadyFieldID = requiredField(hostType, "messageReady", kBooleanSignature,
                                          "failed to find the messageReadyFieldID field id");
    b.commandFieldID = requiredField(hostType, "command", kStringSignature,
                                     "failed to find the commandFieldID field id");
    b.argsFieldID = requiredField(hostType, "args", kStringSignature,
                                  "failed to find the argsFieldID field id");
    b.IDFieldID =
        requiredField(hostType, "ID", kIntSignature, "failed to find the IDFieldID field id");
    // A missing field and a null listener are told alike.
    constexpr char listenerLine[] = "failed to find hapticListener field id";
    jfieldID listenerField =
        requiredField(hostType, "hapticListener", kListenerDescriptor, listenerLine);
    b.listener = required(env->GetObjectField(host, listenerField), listenerLine);
    b.notifyMethodID = required(
        env->GetMethodID(static_cast<jclass>(objectClass.get()), "notify", kNotifySignature),
        "failed to find the notify method id");
    b.addMessageMethodID = required(env->GetMethodID(static_cast<jclass>(listenerClass.get()),
                                                     "addMessage", kAddMessageSignature),
                                    "failed to find the addMessage method id");
    b.closeRequestedFieldID = optionalField(hostType, "closeRequested", kBooleanSignature);
    b.hostKind = b.closeRequestedFieldID != nullptr ? HostKind::EndsSessions : HostKind::Raw;
    b.callFailed = false;
    bindSessionFields(hostType);

    hostClass.reset();
    listenerClass.reset();
    objectClass.reset();
}

void enterHostMonitor() {
    if (javaBindings.env->MonitorEnter(javaBindings.host) != JNI_OK) fail(kMonitorEnterLine);
}

void exitHostMonitor() {
    if (javaBindings.env->MonitorExit(javaBindings.host) != JNI_OK) fail(kMonitorExitLine);
}

void notifyHost() {
    javaBindings.env->CallVoidMethod(javaBindings.host, javaBindings.notifyMethodID);
    failedOnException(kNotifyCallLine);
}

void readIncomingMessage(Message &message) {
    const JavaBindings &b = javaBindings;
    const jint id = b.env->GetIntField(b.host, b.IDFieldID);
    LocalRef command(b.env, b.env->GetObjectField(b.host, b.commandFieldID));
    LocalRef args(b.env, b.env->GetObjectField(b.host, b.argsFieldID));
    copyHostText(static_cast<jstring>(command.get()), message.command, kCommandSize);
    copyHostText(static_cast<jstring>(args.get()), message.args, kArgsSize);
    message.ID = id;
    writeHostFlag(b.messageReadyFieldID, false);
    command.reset();
    args.reset();
    // The host thread waiting for the take wakes once the caller releases the monitor.
    notifyHost();
}

// After a failed call the session is ending: the listener hears nothing more but its "stop".
void sendMessage(const Message *message) {
    if (!javaBindings.callFailed) deliver(message);
}

void sendReport(const char *command, const char *args) {
    Message report;
    fillMessage(report, 0, command, args);
    sendMessage(&report);
}

void sendStop(const char *cause) {
    Message stop;
    fillMessage(stop, 0, palpix::words::kReportStop, hostPolicy().stopCarriesCause ? cause : "");
    deliver(&stop);
}

void writeHostText(jfieldID field, const char *text) {
    JNIEnv *env = javaBindings.env;
    LocalRef string(env, newJavaString(text));
    if (string.get() == nullptr) return;
    env->SetObjectField(javaBindings.host, field, string.get());
    failedOnException(kWriteTextLine);
}
