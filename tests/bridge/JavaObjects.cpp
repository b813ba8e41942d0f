/*
 * Wraps the JNI calls that the tests need, so that they can name a field or method by text and
 * leave the error handling here. Creation and lookup go through checked, which aborts the process,
 * while an exception thrown by a called Java method becomes a test failure and the test goes on.
 * Identifiers are looked up anew from the object's class on each access, so nothing is cached
 * between calls. Texts cross the border as UTF-16 units with a length; modifiedUtf8 works without
 * the VM and so gives the tests an independent expectation.
 */
#include "JavaObjects.h"

#include "JvmTestMain.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace palpix::test {
namespace {

// A failed lookup here is a broken test set-up, not a finding: say what and stop.
template <typename T> T checked(T result, const std::string &what) {
    // A pending exception outweighs the result, even one that is not null. ExceptionDescribe
    // prints and clears it, and the null then leads into the same abort as a plain failed lookup.
    if (jniEnv()->ExceptionCheck()) {
        jniEnv()->ExceptionDescribe();
        result = nullptr;
    }
    if (result == nullptr) {
        std::fprintf(stderr, "JNI set-up failed: %s\n", what.c_str());
        std::abort();
    }
    return result;
}

jfieldID fieldId(jobject object, const char *name, const char *signature) {
    JNIEnv *env = jniEnv();
    jclass type = env->GetObjectClass(object);
    jfieldID field = checked(env->GetFieldID(type, name, signature), name);
    // The local reference can go at once: the identifier stays valid while the class is loaded,
    // and the object keeps it loaded.
    env->DeleteLocalRef(type);
    return field;
}

jmethodID methodId(jobject object, const char *name, const char *signature) {
    JNIEnv *env = jniEnv();
    jclass type = env->GetObjectClass(object);
    jmethodID method = checked(env->GetMethodID(type, name, signature), name);
    env->DeleteLocalRef(type);
    return method;
}

// The test goes on after this failure, so the exception must not stay pending; describing it also
// clears it.
void expectNoException(const char *call) {
    if (!jniEnv()->ExceptionCheck()) return;
    jniEnv()->ExceptionDescribe();
    ADD_FAILURE() << call << " threw";
}

} // namespace

jclass findClass(const std::string &internalName) {
    return checked(jniEnv()->FindClass(internalName.c_str()), internalName);
}

jobject newObject(const std::string &internalName) {
    jclass type = findClass(internalName);
    // JNI names every constructor <init>, with V as its return type.
    jmethodID constructor = checked(jniEnv()->GetMethodID(type, "<init>", "()V"), internalName);
    return checked(jniEnv()->NewObject(type, constructor), internalName);
}

jobject newObject(const std::string &internalName, const char *signature, ...) {
    jclass type = findClass(internalName);
    jmethodID constructor = checked(jniEnv()->GetMethodID(type, "<init>", signature), internalName);
    // The compiler does not check these arguments against the signature, so the caller has to pass
    // exactly the JNI types that it lists.
    va_list args;
    va_start(args, signature);
    jobject object = jniEnv()->NewObjectV(type, constructor, args);
    va_end(args);
    return checked(object, internalName);
}

jstring javaString(std::u16string_view text) {
    // NewString takes a length and needs no NUL, so U+0000 inside the text is kept.
    return checked(jniEnv()->NewString(reinterpret_cast<const jchar *>(text.data()),
                                       static_cast<jsize>(text.size())),
                   "NewString");
}

std::u16string fromJava(jstring text) {
    JNIEnv *env = jniEnv();
    // The text must not be null. Units are copied without decoding, so even half a surrogate pair
    // would come through unchanged.
    std::u16string units(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()),
                         reinterpret_cast<jchar *>(units.data()));
    expectNoException("GetStringRegion");
    return units;
}

jobject objectField(jobject object, const char *name, const char *signature) {
    // Null is a valid value of a field, so the result is not passed through checked.
    return jniEnv()->GetObjectField(object, fieldId(object, name, signature));
}

void setObjectField(jobject object, const char *name, const char *signature, jobject value) {
    jniEnv()->SetObjectField(object, fieldId(object, name, signature), value);
}

jint intField(jobject object, const char *name) {
    return jniEnv()->GetIntField(object, fieldId(object, name, "I"));
}

bool booleanField(jobject object, const char *name) {
    return jniEnv()->GetBooleanField(object, fieldId(object, name, "Z")) == JNI_TRUE;
}

void setBooleanField(jobject object, const char *name, bool value) {
    jniEnv()->SetBooleanField(object, fieldId(object, name, "Z"), value ? JNI_TRUE : JNI_FALSE);
}

bool callBoolean(jobject object, const char *name, const char *signature, ...) {
    va_list args;
    va_start(args, signature);
    jboolean result = jniEnv()->CallBooleanMethodV(object, methodId(object, name, signature), args);
    va_end(args);
    // If the method threw, the failure is recorded here and the value returned below means
    // nothing.
    expectNoException(name);
    return result == JNI_TRUE;
}

void callVoid(jobject object, const char *name, const char *signature, ...) {
    va_list args;
    va_start(args, signature);
    jniEnv()->CallVoidMethodV(object, methodId(object, name, signature), args);
    va_end(args);
    expectNoException(name);
}

std::string modifiedUtf8(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        // U+0000 is kept out of the one-byte form and becomes C0 80 in the next branch. U+00E9
        // gives C3 A9 there. Each half of a surrogate pair is encoded by itself in the last
        // branch, so U+1F600 takes six bytes and not the four of standard UTF-8.
        if (unit != 0 && unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xC0 | (unit >> 6));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (unit >> 12));
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

} // namespace palpix::test
