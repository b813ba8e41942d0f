#include "bridge/SimulatorSettings.h"

#include "bridge/LocalRef.h"

#include <cstdio>
#include <string>
#include <vector>

#if PALPIX_SIMULATED_DEVICE
#include <simhaptics/HostSettings.h>
#endif

namespace {

// One setting's texts, copied out of Java: the library copies them again as it takes them.
struct Setting {
    std::string name;
    std::string value;
};

// The element's text, or false with a Java exception pending (none for a null element).
bool readText(JNIEnv *env, jobjectArray array, jsize index, std::string &text) {
    LocalRef element(env, env->GetObjectArrayElement(array, index));
    if (env->ExceptionCheck()) return false;
    if (element.get() == nullptr) return true;
    auto *string = static_cast<jstring>(element.get());
    const char *chars = env->GetStringUTFChars(string, nullptr);
    if (chars == nullptr) return false; // OutOfMemoryError pending
    text = chars;
    env->ReleaseStringUTFChars(string, chars);
    return true;
}

// Every pair, or false with a Java exception pending.
bool readSettings(JNIEnv *env, jobjectArray names, jobjectArray values,
                  std::vector<Setting> &settings) {
    if (names == nullptr || values == nullptr) return true;
    const jsize count = env->GetArrayLength(names);
    if (env->GetArrayLength(values) != count) return true; // not a host's pairs
    settings.resize(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        Setting &setting = settings[static_cast<std::size_t>(i)];
        if (!readText(env, names, i, setting.name) || !readText(env, values, i, setting.value))
            return false;
    }
    return true;
}

#if PALPIX_SIMULATED_DEVICE
void useSettings(const std::vector<Setting> &settings) {
    std::vector<const char *> names(settings.size());
    std::vector<const char *> values(settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i) {
        names[i] = settings[i].name.c_str();
        values[i] = settings[i].value.c_str();
    }
    simhapticsUseHostSettings(names.data(), values.data(), static_cast<int>(settings.size()));
}
#else
// Device thread only: the vendor's device has settings of its own, and these are said once.
bool ignoredSaid = false;

void useSettings(const std::vector<Setting> &settings) {
    if (settings.empty() || ignoredSaid) return;
    ignoredSaid = true;
    std::fprintf(stderr,
                 "palpix: %s: the palpix.sim. properties set the simulated device, and this"
                 " build uses a vendor's haptic toolkit; ignored\n",
                 settings.front().name.c_str());
    std::fflush(stderr);
}
#endif

} // namespace

extern "C" JNIEXPORT void JNICALL PALPIX_JNI_USE_SIMULATOR_SETTINGS(JNIEnv *env, jclass,
                                                                    jobjectArray names,
                                                                    jobjectArray values) {
    std::vector<Setting> settings;
    if (!readSettings(env, names, values, settings)) return; // the exception goes to Java
    useSettings(settings);
}
