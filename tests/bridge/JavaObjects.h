// Small JNI conveniences for the gateway tests, on the main thread's environment.
// Each result is checked: a test that cannot reach its Java side fails at once.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace palpix::test {

// Test classes live here; the host's own in PALPIX_HOST_PACKAGE_PATH.
constexpr char kTestPackagePath[] = "palpix/bridge/test/";

jclass findClass(const std::string &internalName);
// An instance made by the class's constructor of `signature` (none: the one without
// parameters) with the arguments that follow it.
jobject newObject(const std::string &internalName);
jobject newObject(const std::string &internalName, const char *signature, ...);

jstring javaString(std::u16string_view text);
std::u16string fromJava(jstring text);

jobject objectField(jobject object, const char *name, const char *signature);
void setObjectField(jobject object, const char *name, const char *signature, jobject value);
jint intField(jobject object, const char *name);
bool booleanField(jobject object, const char *name);
void setBooleanField(jobject object, const char *name, bool value);

// Calls a method that returns boolean, or void when `signature` says so.
bool callBoolean(jobject object, const char *name, const char *signature, ...);
void callVoid(jobject object, const char *name, const char *signature, ...);

// The modified UTF-8 the VM makes of UTF-16 text.
std::string modifiedUtf8(std::u16string_view text);

} // namespace palpix::test
