// The library built for another host package: it exports that package's init and its
// canvas window's look-up and release, nothing else, and binds to a host of that package. The
// main library is held to the same three exports.
#include "JavaObjects.h"
#include "JvmTestMain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace palpix::test;

// The parent of an exited process sees only the low eight bits of its status, so -1 arrives as
// 255.
constexpr int kFailureStatus = 255; // exit(-1)
constexpr char kHost[] = "org/example/rehab_lab/HapticDevice";
constexpr char kListener[] = "org/example/rehab_lab/HapticListener";
constexpr char kStringSignature[] = "Ljava/lang/String;";
constexpr jint kWidth = 320;  // [px]
constexpr jint kHeight = 240; // [px]

// Section bounds that the linker itself defines in every shared library.
const std::set<std::string> kLinkerSymbols = {"__bss_start", "_edata", "_end"};

// The names a library exports, but the linker's own.
std::set<std::string> definedDynamicSymbols(const std::string &library) {
    // Runs nm and keeps the third field of each line, laid out as address, type and name; a line
    // with fewer fields adds nothing. If the pipe cannot be opened the set stays empty, which the
    // caller's exact match then rejects.
    std::set<std::string> names;
    FILE *nm = popen(("nm -D --defined-only " + library).c_str(), "r");
    if (nm == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name && kLinkerSymbols.count(name) == 0) {
            names.insert(name);
        }
    }
    // The exit status of nm only shows here, when the pipe is closed; without this check a failed
    // run would look like a library with no exports.
    EXPECT_EQ(pclose(nm), 0) << "nm failed on " << library;
    return names;
}

struct Library {
    const char *path;
    const char *init;
    const char *simulatorSettings;
    const char *canvasWindow;
    const char *canvasRelease;
};

// googletest finds this function by its name and prints a row with it in place of the struct's raw
// bytes.
void PrintTo(const Library &l, std::ostream *os) { *os << l.init; }

class Exports : public ::testing::TestWithParam<Library> {};

TEST_P(Exports, OnlyThePackagesNativeMethods) {
    // The match is one to one in any order, so a missing export fails as surely as an extra one.
    EXPECT_THAT(definedDynamicSymbols(GetParam().path),
                ::testing::UnorderedElementsAre(GetParam().init, GetParam().simulatorSettings,
                                                GetParam().canvasWindow, GetParam().canvasRelease));
}

// JNI writes an underscore inside a Java name as _1, because a plain one stands for the package
// separator: rehab_lab becomes rehab_1lab in the symbols.
INSTANTIATE_TEST_SUITE_P(
    Libraries, Exports,
    ::testing::Values(Library{PALPIX_ALT_LIBRARY, "Java_org_example_rehab_1lab_HapticDevice_init",
                              "Java_org_example_rehab_1lab_HapticDevice_useSimulatorSettings",
                              "Java_org_example_rehab_1lab_CanvasWindow_windowOf",
                              "Java_org_example_rehab_1lab_CanvasWindow_release"},
                      Library{PALPIX_MAIN_LIBRARY, PALPIX_MAIN_INIT, PALPIX_MAIN_SIMULATOR_SETTINGS,
                              PALPIX_MAIN_CANVAS_WINDOW, PALPIX_MAIN_CANVAS_RELEASE}));

// A host of the package, its native init resolved in the library built for it.
jobject loadedHost(jobject host) {
    // The class comes from the object rather than from a look-up by name, so a host made by
    // another class loader gets the library loaded through its own class.
    jclass type = jniEnv()->GetObjectClass(host);
    jniEnv()->CallStaticVoidMethod(
        type, jniEnv()->GetStaticMethodID(type, "load", "(Ljava/lang/String;)V"),
        javaString(u"" PALPIX_ALT_LIBRARY));
    EXPECT_FALSE(jniEnv()->ExceptionCheck()) << "the library did not load";
    return host;
}

void callInit(jobject host) { callVoid(host, "init", "(II)V", kWidth, kHeight); }

TEST(AltPackage, BindsToAHostOfItsPackageAndReportsTheFailedStart) {
    LocalFrame frame;
    jobject host = loadedHost(newObject(kHost));
    jobject listener = newObject(kListener);
    // Stored before init, because the report of the failed start goes to the listener during that
    // call.
    setObjectField(host, "hapticListener", "Lorg/example/rehab_lab/HapticListener;", listener);
    callInit(host); // the device is absent: init returns after "stop"
    EXPECT_TRUE(booleanField(host, "initDone"));
    EXPECT_TRUE(booleanField(host, "initFailed"));
    EXPECT_EQ(intField(listener, "count"), 1);
    EXPECT_EQ(fromJava(static_cast<jstring>(objectField(listener, "command", kStringSignature))),
              u"stop");
    EXPECT_EQ(fromJava(static_cast<jstring>(objectField(listener, "args", kStringSignature))), u"");
    EXPECT_EQ(intField(listener, "id"), 0);
}

TEST(AltPackage, HostWhoseLoaderLacksTheListenerEndsWithItsLine) {
    // The block runs in a child process, since the expected outcome is the end of the process.
    // Leaving it early on a Java exception counts as a failure, not as the awaited exit, and the
    // exact match on standard error rejects any further output.
    EXPECT_EXIT(
        {
            LocalFrame frame;
            jclass isolated = findClass(std::string(kTestPackagePath) + "IsolatedHost");
            jobject host = jniEnv()->CallStaticObjectMethod(
                isolated,
                jniEnv()->GetStaticMethodID(isolated, "make",
                                            "(Ljava/lang/String;Ljava/lang/String;)"
                                            "Ljava/lang/Object;"),
                javaString(u"" PALPIX_ALT_HOST_JAR),
                javaString(u"org.example.rehab_lab.HapticDevice"));
            if (jniEnv()->ExceptionCheck()) return;
            callInit(loadedHost(host));
        },
        ::testing::ExitedWithCode(kFailureStatus),
        ::testing::StrEq("Could not find the haptic listener class\n"));
}

} // namespace
