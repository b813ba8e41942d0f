// Commands in and reports out through a bound host: values, text limits without
// overrun, the monitor hand-off, and the failures of a call into Java.
#include "JavaObjects.h"
#include "JvmTestMain.h"
#include "bridge/JavaGateway.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace palpix::test;
using ::testing::ExitedWithCode;

// The system keeps only the low eight bits of an exit status, so the parent sees -1 as 255.
constexpr int kFailureStatus = 255; // exit(-1)
// It is not zero, so a field that a take leaves without its own NUL does not look ended by the
// fill.
constexpr unsigned char kFill = 0xA5;
constexpr std::size_t kGuardSize = 16; // [bytes]
constexpr jlong kWakeTimeout = 5000;   // [ms] a waiter that is never notified stays asleep
constexpr char kListenerSignature[] = "(L" PALPIX_HOST_PACKAGE_PATH "/HapticListener;)V";
constexpr char kStringSignature[] = "Ljava/lang/String;";

std::string testClass(const char *name) { return std::string(kTestPackagePath) + name; }

// It appends the whole unit each time, so a surrogate pair given as the unit is not split; zero
// times gives an empty text.
std::u16string repeat(std::u16string_view unit, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// A record with guard bytes on both sides, all set to kFill before a take.
struct GuardedMessage {
    unsigned char before[kGuardSize];
    Message message;
    unsigned char after[kGuardSize];

    // The body runs after the members are initialised, so the fill is what a take finds in the
    // whole object, the record's own bytes included.
    GuardedMessage() { std::memset(this, kFill, sizeof *this); }

    // Both arrays have the same length, so one index serves both. A stray write is seen only
    // within 16 bytes of the record, and only if it changes the fill.
    bool guardsIntact() const {
        for (std::size_t i = 0; i < kGuardSize; ++i) {
            if (before[i] != kFill || after[i] != kFill) return false;
        }
        return true;
    }
};

// Bytes of a field after its text's NUL that a take changed.
int changedAfterNul(const char *field, int size) {
    // The field must hold a NUL, because strlen sets the start. For the text "x" the scan begins
    // at index 2, behind the letter and its NUL, and runs to the last byte of the field.
    int changed = 0;
    for (int i = static_cast<int>(std::strlen(field)) + 1; i < size; ++i) {
        // Plain char may be signed: 0xA5 would then read as -91 and differ from 165 in each
        // untouched byte, hence the cast.
        if (static_cast<unsigned char>(field[i]) != kFill) ++changed;
    }
    return changed;
}

// The longest prefix of `text` whose modified UTF-8 has `bytes` bytes.
std::u16string prefixOfBytes(const std::u16string &text, std::size_t bytes) {
    // It grows by one UTF-16 unit and encodes the prefix anew each time. It knows nothing of
    // pairs: three spare bytes would admit a high half alone, so `bytes` has to fall on the end of
    // a whole character.
    std::u16string prefix;
    for (char16_t unit : text) {
        if (modifiedUtf8(prefix + unit).size() > bytes) break;
        prefix += unit;
    }
    return prefix;
}

// Members are built in the order they are declared: the frame comes before the Java objects, and
// the listener before the host, whose constructor receives it.
class Gateway : public ::testing::Test {
protected:
    LocalFrame frame;
    jobject listener = newObject(testClass("RecordingListener"));
    jobject host = newObject(testClass("GatewayHost"), kListenerSignature, listener);

    // The tests use the field identifiers in javaBindings, so the host is bound before a test body
    // runs.
    void SetUp() override { bindJava(jniEnv(), host); }

    // The texts travel as UTF-16 with their length, so one that contains U+0000 reaches the host
    // whole.
    void post(const std::u16string &command, const std::u16string &args, jint id) {
        callVoid(host, "post", "(Ljava/lang/String;Ljava/lang/String;I)V", javaString(command),
                 javaString(args), id);
    }

    // What one frame does with a pending command.
    void take(Message &message) {
        // The monitor has to be held around the read, because the read also wakes a waiting host
        // thread, and Java's notify throws IllegalMonitorStateException in a thread that does not
        // own the monitor.
        enterHostMonitor();
        readIncomingMessage(message);
        exitHostMonitor();
    }

    // The listener's field must already hold a string, since fromJava asks for its length without
    // a test for null.
    std::u16string reported(const char *field) {
        return fromJava(static_cast<jstring>(objectField(listener, field, kStringSignature)));
    }
};

TEST_F(Gateway, EachFlagIdentifierNamesItsOwnField) {
    // The two arrays run in the same order, and an index stands for the same flag in both. Each
    // round sets one flag and reads all four, so two swapped identifiers show up as a wrong true
    // and a wrong false.
    const char *flags[] = {"initFailed", "initDone", "dispose", "messageReady"};
    const jfieldID ids[] = {javaBindings.initFailedFieldID, javaBindings.initDoneFieldID,
                            javaBindings.disposeFieldID, javaBindings.messageReadyFieldID};
    for (std::size_t set = 0; set < std::size(flags); ++set) {
        for (const char *flag : flags) setBooleanField(host, flag, flag == flags[set]);
        for (std::size_t read = 0; read < std::size(ids); ++read) {
            EXPECT_EQ(readHostFlag(ids[read]), read == set)
                << flags[set] << " set, read " << flags[read];
        }
        // The write goes through the identifier and the check through the Java field name, so a
        // wrong identifier cannot confirm itself.
        writeHostFlag(ids[set], false);
        EXPECT_FALSE(booleanField(host, flags[set])) << flags[set];
    }
}

struct Values {
    const char16_t *command;
    const char16_t *args;
    jint id;
};

void PrintTo(const Values &v, std::ostream *os) { *os << v.id; }

class MessageValues : public Gateway, public ::testing::WithParamInterface<Values> {};

TEST_P(MessageValues, ArriveUnchangedBothWays) {
    const Values &v = GetParam();
    GuardedMessage in;
    post(v.command, v.args, v.id);
    take(in.message);
    EXPECT_EQ(in.message.ID, v.id);
    EXPECT_EQ(std::string(in.message.command), modifiedUtf8(v.command));
    EXPECT_EQ(std::string(in.message.args), modifiedUtf8(v.args));

    // The report is built from the fields just taken, so the same bytes that came in from Java go
    // back out, and the listener must see the UTF-16 that was posted.
    Message out;
    fillMessage(out, v.id, in.message.command, in.message.args);
    sendMessage(&out);
    // The listener is new for each test, so one send has to show as exactly one call.
    EXPECT_EQ(intField(listener, "count"), 1);
    EXPECT_EQ(reported("command"), v.command);
    EXPECT_EQ(reported("args"), v.args);
    EXPECT_EQ(intField(listener, "id"), v.id);
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageValues,
                         ::testing::Values(Values{u"touch", u"yes", -7},
                                           Values{u"change", u"circle", 12},
                                           Values{u"window.display", u"", 0}));

enum class Field { Command, Args };

struct LimitCase {
    const char *name;
    Field field;
    // A u16string carries its length, so a row's text may contain U+0000, where a plain pointer
    // would end at it.
    std::u16string text;
    std::size_t kept; // [bytes] of modified UTF-8 left in the field
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class TextLimits : public Gateway, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TextLimits, CutAtACharacterWithinTheFieldAndNothingOverrun) {
    const LimitCase &c = GetParam();
    // Only one field gets the long text. The other holds "x", which reveals a spill from one field
    // into its neighbour; the guards lie outside the record and would miss that.
    const std::u16string other = u"x";
    const bool isCommand = c.field == Field::Command;
    GuardedMessage in;
    post(isCommand ? c.text : other, isCommand ? other : c.text, 3);
    take(in.message);

    const char *field = isCommand ? in.message.command : in.message.args;
    // Reading the field as a C string is enough even for rows with U+0000, because modified UTF-8
    // writes that character as C0 80 and so has no zero byte inside a text.
    EXPECT_EQ(std::string(field), modifiedUtf8(c.text).substr(0, c.kept));
    EXPECT_EQ(std::string(isCommand ? in.message.args : in.message.command), "x");
    EXPECT_EQ(in.message.ID, 3);
    EXPECT_TRUE(in.guardsIntact());
    // The take may write the text and one NUL, nothing more: the rest of each field must still
    // hold the fill.
    EXPECT_EQ(changedAfterNul(in.message.command, kCommandSize), 0);
    EXPECT_EQ(changedAfterNul(in.message.args, kArgsSize), 0);

    // What was kept is whole characters: the VM reads it back as the text's prefix.
    sendMessage(&in.message);
    EXPECT_EQ(reported(isCommand ? "command" : "args"), prefixOfBytes(c.text, c.kept));
}

// The count-and-character constructor is needed here, since a string built from a literal pointer
// would stop at the NUL and be empty.
const std::u16string kNul(1, u'\0');
// One character in two UTF-16 units. Modified UTF-8 gives each half three bytes, so the pair takes
// six and is kept or dropped as a whole.
const std::u16string kPair = u"\U0001F600";

// A command keeps up to 31 bytes of text and args up to 63, less where the next character does not
// fit. Sixteen two-byte characters make 32 bytes, so 15 stay, which is 30. One "a" and 21
// three-byte characters make 64, so 1 + 20 * 3 = 61 stay. The mixed unit takes 2 + 3 + 6 = 11
// bytes: five units give 55, the next two characters bring it to 60, and the pair after them would
// need 66.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLimits,
    ::testing::Values(
        LimitCase{"commandAsciiAtLimit", Field::Command, repeat(u"a", 31), 31},
        LimitCase{"commandAsciiOverLimit", Field::Command, repeat(u"a", 32), 31},
        LimitCase{"commandAsciiFarOver", Field::Command, repeat(u"a", 500), 31},
        LimitCase{"argsAsciiAtLimit", Field::Args, repeat(u"a", 63), 63},
        LimitCase{"argsAsciiOverLimit", Field::Args, repeat(u"a", 64), 63},
        LimitCase{"commandTwoByteAtLimit", Field::Command, repeat(u"\u00E9", 15) + u"a", 31},
        LimitCase{"commandTwoByteOverLimit", Field::Command, repeat(u"\u00E9", 16), 30},
        LimitCase{"argsThreeByteAtLimit", Field::Args, repeat(u"\u20AC", 21), 63},
        LimitCase{"argsThreeByteOverLimit", Field::Args, u"a" + repeat(u"\u20AC", 21), 61},
        LimitCase{"commandPairAtLimit", Field::Command, repeat(u"a", 25) + kPair, 31},
        LimitCase{"commandPairOverLimit", Field::Command, repeat(u"a", 26) + kPair, 26},
        LimitCase{"argsPairsOverLimit", Field::Args, repeat(kPair, 11), 60},
        LimitCase{"argsPairAtEndOfWhatIsRead", Field::Args, repeat(u"a", 63) + kPair, 63},
        LimitCase{"commandNulAtLimit", Field::Command, repeat(kNul, 15) + u"a", 31},
        LimitCase{"argsNulOverLimit", Field::Args, repeat(kNul, 32), 62},
        LimitCase{"argsMixedFarOver", Field::Args, repeat(u"\u00E9\u20AC\U0001F600", 40), 60},
        LimitCase{"argsEmpty", Field::Args, u"", 0}),
    [](const ::testing::TestParamInfo<LimitCase> &row) { return row.param.name; });

TEST_F(Gateway, ShorterTextLeavesNoTraceOfALongerOne) {
    Message message;
    // Both fields are first filled to their limit. The second take reuses the same record, so
    // without a NUL of its own "go" would run on into the old letters.
    post(repeat(u"c", 31), repeat(u"a", 63), 1);
    take(message);
    post(u"go", u"b", 2);
    take(message);
    EXPECT_STREQ(message.command, "go");
    EXPECT_STREQ(message.args, "b");
    sendMessage(&message);
    EXPECT_EQ(reported("command"), u"go");
    EXPECT_EQ(reported("args"), u"b");
}

// JNI does not promise a NUL after the bytes that GetStringUTFRegion writes. The real
// VM's function table, with that one call ending the bytes with another byte where the
// VM would write the NUL, shows that the take ends each text itself.
class GatewayOnAVmWithoutTheNul : public Gateway {
protected:
    // Room for a region of up to 64 units: 64 * 3 = 192 bytes, to which the buffer below adds one
    // for the VM's NUL.
    static constexpr std::size_t kMostRegionBytes = 3 * 64; // [bytes] 3 a UTF-16 unit
    // Static because regionWithoutNul is called as a plain function pointer, with no fixture to
    // reach. SetUp must store the table here before the replacement can be called.
    static inline const JNINativeInterface_ *realFunctions = nullptr;
    // The changed table lives inside the fixture, so the environment may point to it only while
    // the fixture exists.
    JNINativeInterface_ functions{};

    static void regionWithoutNul(JNIEnv *env, jstring text, jsize start, jsize length,
                                 char *buffer) {
        char written[kMostRegionBytes + 1];
        realFunctions->GetStringUTFRegion(env, text, start, length, written);
        // The length comes from the NUL that the real call puts into the local buffer. U+0000
        // arrives as C0 80 and does not cut it short.
        const std::size_t bytes = std::strlen(written);
        std::memcpy(buffer, written, bytes);
        // This takes the place of the NUL, so the caller's buffer needs one byte beyond the text,
        // just as with the real call.
        buffer[bytes] = static_cast<char>(kFill);
    }

    // The order matters: the host is bound through the real table, that table is remembered and
    // copied, and the environment is switched last. The copy keeps all the other JNI calls as they
    // were.
    void SetUp() override {
        Gateway::SetUp();
        realFunctions = jniEnv()->functions;
        functions = *realFunctions;
        functions.GetStringUTFRegion = regionWithoutNul;
        jniEnv()->functions = &functions;
    }

    // The environment outlives this fixture and serves the later tests, so it must have its own
    // table back before the member table is destroyed.
    void TearDown() override { jniEnv()->functions = realFunctions; }
};

TEST_F(GatewayOnAVmWithoutTheNul, EachTextEndsWhereItsBytesEnd) {
    GuardedMessage in;
    // The long texts go first so that their letters lie behind the short ones of the second take,
    // where a missing end would show as a longer text.
    post(repeat(u"c", 31), repeat(u"a", 63), 1);
    take(in.message);
    EXPECT_EQ(std::string(in.message.command), std::string(31, 'c'));
    EXPECT_EQ(std::string(in.message.args), std::string(63, 'a'));
    post(u"go", u"\u00E9", 2);
    take(in.message);
    EXPECT_STREQ(in.message.command, "go");
    EXPECT_STREQ(in.message.args, "\xC3\xA9");
    EXPECT_TRUE(in.guardsIntact());
}

TEST_F(Gateway, TakeClearsMessageReadyAndWakesTheWaitingHostThread) {
    jobject waiter = newObject(testClass("CommandWaiter"),
                               "(Lpalpix/bridge/test/GatewayHost;Ljava/lang/String;"
                               "Ljava/lang/String;I)V",
                               host, javaString(u"change"), javaString(u"square"), jint{5});
    callVoid(waiter, "start", "()V");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWakeTimeout);
    // The take must not come before the host thread waits, or there would be nobody to wake.
    // Polling settles that order, and the deadline turns a thread that never waits into a failure
    // instead of a hang.
    while (!callBoolean(waiter, "isWaiting", "()Z")) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the host thread never waited";
        std::this_thread::yield();
    }

    Message message;
    // A Java thread in wait has given up the monitor, so this thread can enter while the other
    // sleeps.
    enterHostMonitor();
    ASSERT_TRUE(readHostFlag(javaBindings.messageReadyFieldID));
    readIncomingMessage(message);
    EXPECT_FALSE(readHostFlag(javaBindings.messageReadyFieldID));
    // The monitor is released before the waiter is asked, because a notified thread cannot return
    // from wait until it has the monitor again.
    exitHostMonitor();
    EXPECT_STREQ(message.command, "change");
    EXPECT_STREQ(message.args, "square");
    EXPECT_EQ(message.ID, 5);
    EXPECT_TRUE(callBoolean(waiter, "wokeWithin", "(J)Z", kWakeTimeout));
}

TEST_F(Gateway, TwoCommandsBeforeATakeGiveTheLastOnly) {
    Message message;
    // The host holds one pending command, not a queue. The second post replaces the texts and the
    // number of the first, and messageReady is a flag rather than a count, so one take clears it.
    post(u"change", u"circle", 1);
    post(u"change", u"square", 2);
    enterHostMonitor();
    ASSERT_TRUE(readHostFlag(javaBindings.messageReadyFieldID));
    readIncomingMessage(message);
    EXPECT_FALSE(readHostFlag(javaBindings.messageReadyFieldID)) << "a second take would follow";
    exitHostMonitor();
    EXPECT_STREQ(message.args, "square");
    EXPECT_EQ(message.ID, 2);
}

TEST_F(Gateway, NullTextsAreTakenEmpty) {
    GuardedMessage in;
    // The fields are set directly and not through post. A null text must come out as an empty one
    // without a failure, while the number is still copied and the flag still cleared; the filled
    // record proves that the take wrote the NULs.
    setObjectField(host, "command", kStringSignature, nullptr);
    setObjectField(host, "args", kStringSignature, nullptr);
    jniEnv()->SetIntField(host, javaBindings.IDFieldID, 9);
    setBooleanField(host, "messageReady", true);
    take(in.message);
    EXPECT_STREQ(in.message.command, "");
    EXPECT_STREQ(in.message.args, "");
    EXPECT_EQ(in.message.ID, 9);
    EXPECT_FALSE(booleanField(host, "messageReady"));
    EXPECT_TRUE(in.guardsIntact());
}

// Each failure of a call into Java: exit(-1) after its lines on standard error.
struct CallFailure {
    const char *name;
    void (*provoke)(jobject host);
    // A regular expression, so the parentheses of the expected lines are escaped.
    const char *stderrPattern;
};

void PrintTo(const CallFailure &c, std::ostream *os) { *os << c.name; }

void throwingListener(jobject host) {
    setObjectField(host, "hapticListener", "L" PALPIX_HOST_PACKAGE_PATH "/HapticListener;",
                   newObject(testClass("ThrowingListener")));
    // SetUp bound the host with its first listener, so the host is bound again once the listener
    // has been replaced.
    bindJava(jniEnv(), host);
    Message report;
    fillMessage(report, -7, "touch", "yes");
    sendMessage(&report);
}

void notifyWithoutMonitor(jobject) { notifyHost(); }

void exitMonitorNotHeld(jobject) { exitHostMonitor(); }

void noRoomForAReportString(jobject) {
    // The class is looked up before the heap is full, as loading it needs memory too. After the
    // fill, sendMessage has no room left for the Java strings of its report.
    jclass filler = findClass(testClass("HeapFiller"));
    jniEnv()->CallStaticVoidMethod(filler, jniEnv()->GetStaticMethodID(filler, "fill", "()V"));
    if (jniEnv()->ExceptionCheck()) return; // no death: the test fails
    Message report;
    fillMessage(report, 0, "touch", "yes");
    sendMessage(&report);
}

class CallFailures : public Gateway, public ::testing::WithParamInterface<CallFailure> {};

TEST_P(CallFailures, EndTheProcessWithTheirLines) {
    const CallFailure &c = GetParam();
    // The statement runs in a child process, so the replaced listener, the full heap and the exit
    // leave this process and its VM as they were.
    EXPECT_EXIT(c.provoke(host), ExitedWithCode(kFailureStatus), c.stderrPattern);
}

// The leading ^ allows nothing before the expected lines. Only the monitor row also ends with $,
// since the other rows stop before the rest of what the VM prints about the exception.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallFailures,
    ::testing::Values(
        CallFailure{
            "throwingListener", throwingListener,
            "^Exception occurred!!!\nCould not call hapticListener.send\\(\\)\n"
            "Exception in thread \"main\" java.lang.IllegalStateException: listener refused touch\n"
            "\tat palpix.bridge.test.ThrowingListener.addMessage"},
        CallFailure{"notifyWithoutMonitor", notifyWithoutMonitor,
                    "^Exception occurred!!!\nCould not call notify\\(\\)\n"
                    "Exception in thread \"main\" java.lang.IllegalMonitorStateException"},
        CallFailure{"exitMonitorNotHeld", exitMonitorNotHeld,
                    "^Could not release memory for monitor exit \n$"},
        CallFailure{"noRoomForAReportString", noRoomForAReportString,
                    // On a full heap the VM can print little more than the header.
                    "^Could not make a Java string for the message\nException in thread"}),
    [](const ::testing::TestParamInfo<CallFailure> &row) { return row.param.name; });

// A host that ends sessions: a failed call into Java ends the session instead, after the
// same lines; the listener hears nothing more of it but its "stop".
class SessionGateway : public ::testing::Test {
protected:
    LocalFrame frame;
    jobject listener = newObject(testClass("ThrowingListener"));
    // The listener throws from the start here, so a report is enough to bring about a failed call.
    jobject host = newObject(testClass("SessionHost"), kListenerSignature, listener);

    void SetUp() override { bindJava(jniEnv(), host); }
};

TEST_F(SessionGateway, TheSessionFieldsTellTheHostsApart) {
    EXPECT_TRUE(hostEndsSessions());
    EXPECT_NE(javaBindings.failureCauseFieldID, nullptr);
    writeHostText(javaBindings.failureCauseFieldID, "no-device");
    EXPECT_EQ(fromJava(static_cast<jstring>(objectField(host, "failureCause", kStringSignature))),
              u"no-device");

    // A host of the raw contract lacks them: its binding leaves no exception behind.
    bindJava(jniEnv(), newObject(testClass("GatewayHost"), kListenerSignature, listener));
    // Looking up a field that a class lacks leaves NoSuchFieldError pending, and most JNI calls
    // are not allowed until it is cleared.
    EXPECT_FALSE(jniEnv()->ExceptionCheck());
    EXPECT_FALSE(hostEndsSessions());
    EXPECT_EQ(javaBindings.failureCauseFieldID, nullptr);
}

struct SessionCallFailure {
    const char *name;
    void (*provoke)();
    // Compared as plain text and not as a pattern, so its parentheses stand unescaped.
    const char *stderrStart; // what standard error begins with
};

void PrintTo(const SessionCallFailure &c, std::ostream *os) { *os << c.name; }

// It serves twice: as the failing call of one row, and after the failure as the report that must
// no longer reach the listener.
void reportToTheListener() {
    Message report;
    fillMessage(report, -7, "touch", "yes");
    sendMessage(&report);
}

class SessionCallFailures : public SessionGateway,
                            public ::testing::WithParamInterface<SessionCallFailure> {};

TEST_P(SessionCallFailures, EndTheSessionWithTheirLinesAndTheProcessGoesOn) {
    const SessionCallFailure &c = GetParam();
    ::testing::internal::CaptureStderr();
    c.provoke();
    const std::string lines = ::testing::internal::GetCapturedStderr();
    // With position 0, rfind can match only at the very start, so this asks whether the lines
    // begin with the expected text.
    EXPECT_EQ(lines.rfind(c.stderrStart, 0), 0u) << lines;
    EXPECT_FALSE(jniEnv()->ExceptionCheck()) << "the description clears the exception";
    EXPECT_TRUE(javaCallFailed());

    // Taken after the failure because the rows differ: the throwing listener has already been
    // called once, while a failed notify never reached it. Comparing with this count fits both.
    const int heard = intField(listener, "count");
    ::testing::internal::CaptureStderr();
    // The failure is on record by now, so this report is dropped and only the stop goes through.
    // The listener counts a call even when it throws, hence exactly one more.
    reportToTheListener();
    sendStop(kStopListenerFailed);
    ::testing::internal::GetCapturedStderr(); // the stop fails on this listener too
    EXPECT_EQ(intField(listener, "count"), heard + 1) << "the stop alone reaches the listener";

    // Binding the same host again is what resets the failure state.
    bindJava(jniEnv(), host);
    EXPECT_FALSE(javaCallFailed()) << "a new binding, a new session";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SessionCallFailures,
    ::testing::Values(
        SessionCallFailure{
            "throwingListener", reportToTheListener,
            "Exception occurred!!!\nCould not call hapticListener.send()\n"
            "Exception in thread \"main\" java.lang.IllegalStateException: listener refused touch\n"
            "\tat palpix.bridge.test.ThrowingListener.addMessage"},
        SessionCallFailure{"notifyWithoutMonitor", notifyHost,
                           "Exception occurred!!!\nCould not call notify()\n"
                           "Exception in thread \"main\" java.lang.IllegalMonitorStateException"}),
    [](const ::testing::TestParamInfo<SessionCallFailure> &row) { return row.param.name; });

// The monitor's state is not known after such a failure: nothing could go on soundly.
TEST_F(SessionGateway, AMonitorFailureStillEndsTheProcess) {
    // Even with a host that ends sessions, this failure leads to the same exit status and the same
    // single line as with the raw host.
    EXPECT_EXIT(exitHostMonitor(), ExitedWithCode(kFailureStatus),
                "^Could not release memory for monitor exit \n$");
}

} // namespace
