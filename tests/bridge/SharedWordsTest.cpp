// The host's words and limits are the library's own: the class palpix.haptics.Words that the
// build writes from palpix/Words.h, read on a real VM from the host jar, holds each constant
// of the header with its value and nothing else, and the host's public limits follow them.
#include "JavaObjects.h"
#include "JvmTestMain.h"
#include "palpix/Words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

namespace {

using namespace palpix::test;
namespace words = palpix::words;

// JNI's FindClass wants slashes between the parts of a name, not dots.
constexpr char kWordsClass[] = "palpix/haptics/Words";
constexpr char kHostClass[] = "palpix/haptics/HapticDevice";

struct TextConstant {
    const char *field;
    const char *text;
};

// It names its class, unlike the other two, because the whole numbers are read from two classes.
struct IntConstant {
    const char *className;
    const char *field;
    int value;
};

struct DoubleConstant {
    const char *field;
    double value;
};

// Found by GoogleTest through the argument's type; a parameter is then shown by its field name
// instead of its raw bytes.
void PrintTo(const TextConstant &c, std::ostream *os) { *os << c.field; }
void PrintTo(const IntConstant &c, std::ostream *os) { *os << c.field; }
void PrintTo(const DoubleConstant &c, std::ostream *os) { *os << c.field; }

// The field names are looked up in the class and also become test names, so within a table each
// may appear only once and must consist of letters, digits and underscores.
const TextConstant kTexts[] = {
    {"SHAPE_CIRCLE", words::kShapeCircle},
    {"SHAPE_SQUARE", words::kShapeSquare},
    {"COMMAND_CHANGE", words::kCommandChange},
    {"REPORT_TOUCH", words::kReportTouch},
    {"REPORT_POSITION", words::kReportPosition},
    {"REPORT_WINDOW_DISPLAY", words::kReportWindowDisplay},
    {"REPORT_STOP", words::kReportStop},
    {"TOUCH_YES", words::kTouchYes},
    {"TOUCH_NO", words::kTouchNo},
    {"STOP_CLOSED", words::kStopClosed},
    {"STOP_WINDOW_CLOSED", words::kStopWindowClosed},
    {"STOP_LISTENER_FAILED", words::kStopListenerFailed},
    {"STOP_WINDOW_SYSTEM_FAILED", words::kStopWindowSystemFailed},
    {"STOP_START_FAILED", words::kStopStartFailed},
    {"STOP_DISPOSED", words::kStopDisposed},
    {"START_NO_DISPLAY", words::kStartNoDisplay},
    {"START_WINDOW_TOO_LARGE", words::kStartWindowTooLarge},
    {"START_NO_DEVICE", words::kStartNoDevice},
    {"START_BAD_DEVICE_SETTINGS", words::kStartBadDeviceSettings},
    {"WINDOW_TITLE", words::kWindowTitle},
};

// Rows of both classes stand together; the count at the end of this test takes only those of
// kWordsClass.
const IntConstant kInts[] = {
    {kWordsClass, "COMMAND_SIZE", words::kCommandSize},
    {kWordsClass, "ARGS_SIZE", words::kArgsSize},
    // What a host may send: the record's text without its NUL.
    {kHostClass, "MAX_COMMAND_BYTES", words::kCommandSize - 1},
    {kHostClass, "MAX_ARGS_BYTES", words::kArgsSize - 1},
};

const DoubleConstant kDoubles[] = {
    {"WORKSPACE_WIDTH", words::kWorkspaceWidth},
    {"WORKSPACE_HEIGHT", words::kWorkspaceHeight},
    {"WORKSPACE_DEPTH", words::kWorkspaceDepth},
    {"MAX_FORCE", words::kMaxForce},
    {"CONTACT_STIFFNESS", words::kContactStiffness},
};

// A static field of `type`; fails the test when the class has none of that name and type.
jfieldID staticField(jclass type, const char *field, const char *signature) {
    JNIEnv *env = jniEnv();
    const jfieldID id = env->GetStaticFieldID(type, field, signature);
    // A failed lookup leaves an exception pending, which would spoil the JNI calls that follow, so
    // it is cleared here. The null identifier goes back to the caller, who must test it before
    // use.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        ADD_FAILURE() << "no static " << signature << " field " << field;
    }
    return id;
}

std::string utf8(jstring text) {
    JNIEnv *env = jniEnv();
    const char *chars = env->GetStringUTFChars(text, nullptr);
    EXPECT_NE(chars, nullptr);
    // EXPECT_NE only records the failure, and a fatal assertion cannot be used in a function that
    // returns a value, so the null is turned away here.
    if (chars == nullptr) return {};
    // The characters belong to the VM until they are released, so they are copied first.
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

class SharedText : public ::testing::TestWithParam<TextConstant> {};

TEST_P(SharedText, IsTheHeadersText) {
    LocalFrame frame;
    const TextConstant &c = GetParam();
    const jclass type = findClass(kWordsClass);
    const jfieldID id = staticField(type, c.field, "Ljava/lang/String;");
    // The failure is already recorded by staticField; going on would read through a null
    // identifier.
    if (id == nullptr) return;
    const auto text = static_cast<jstring>(jniEnv()->GetStaticObjectField(type, id));
    // The field exists but could hold null, and utf8 must not be given that.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(utf8(text), c.text);
}

INSTANTIATE_TEST_SUITE_P(Words, SharedText, ::testing::ValuesIn(kTexts),
                         [](const auto &row) { return std::string(row.param.field); });

class SharedInt : public ::testing::TestWithParam<IntConstant> {};

TEST_P(SharedInt, IsTheHeadersNumber) {
    LocalFrame frame;
    const IntConstant &c = GetParam();
    // The class comes from the row, so the same body checks the generated class and the host's
    // public limits.
    const jclass type = findClass(c.className);
    const jfieldID id = staticField(type, c.field, "I");
    if (id == nullptr) return;
    EXPECT_EQ(jniEnv()->GetStaticIntField(type, id), c.value);
}

// The command and args sizes are checked twice: as they are in the generated class, and less one
// for the NUL in the host's limits.
INSTANTIATE_TEST_SUITE_P(Limits, SharedInt, ::testing::ValuesIn(kInts),
                         [](const auto &row) { return std::string(row.param.field); });

class SharedDouble : public ::testing::TestWithParam<DoubleConstant> {};

TEST_P(SharedDouble, IsTheHeadersNumber) {
    LocalFrame frame;
    const DoubleConstant &c = GetParam();
    const jclass type = findClass(kWordsClass);
    const jfieldID id = staticField(type, c.field, "D");
    if (id == nullptr) return;
    // The same decimal text read by both compilers: the same double, bit for bit.
    EXPECT_EQ(jniEnv()->GetStaticDoubleField(type, id), c.value);
}

INSTANTIATE_TEST_SUITE_P(Figures, SharedDouble, ::testing::ValuesIn(kDoubles),
                         [](const auto &row) { return std::string(row.param.field); });

// The tables above cover the class: a constant added to the header is checked here too.
TEST(SharedWords, TheClassHoldsTheHeadersConstantsAlone) {
    LocalFrame frame;
    JNIEnv *env = jniEnv();
    const jclass type = findClass(kWordsClass);
    // A jclass is itself an object of java.lang.Class, so the reflection method is looked up there
    // and then called on the class under test.
    const jclass classClass = findClass("java/lang/Class");
    const jmethodID declaredFields =
        env->GetMethodID(classClass, "getDeclaredFields", "()[Ljava/lang/reflect/Field;");
    ASSERT_NE(declaredFields, nullptr);
    // getDeclaredFields gives the class's own fields whatever their access, and no inherited ones,
    // so a private addition would count too.
    const auto fields = static_cast<jobjectArray>(env->CallObjectMethod(type, declaredFields));
    ASSERT_FALSE(env->ExceptionCheck());
    // The rows for the host's limits belong to another class and are left out, by comparing the
    // text of the names and not the pointers.
    const auto wordsInts = std::count_if(std::begin(kInts), std::end(kInts), [](const auto &c) {
        return std::strcmp(c.className, kWordsClass) == 0;
    });
    // With the tables as they stand this is 20 + 5 + 2 = 27. The tests above find each tabled
    // field by name, so an equal count here means that the class has no others.
    const auto tabled = std::size(kTexts) + std::size(kDoubles) + wordsInts;
    EXPECT_EQ(static_cast<std::size_t>(env->GetArrayLength(fields)), tabled);
}

} // namespace
