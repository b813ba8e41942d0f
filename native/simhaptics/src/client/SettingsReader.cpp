/*
 * Turns the text of the environment variables into Settings, stopping at the first value it does
 * not understand with a one-line error. readSettingsFromEnvironment passes one local copy through
 * readSettings and then readCapture, and hands it over only when both succeed, so a refused value
 * leaves the caller's settings untouched.
 */
#include "client/SettingsReader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace simhaptics {

namespace {

constexpr char kFramePrefix[] = "frame:";
constexpr long kMostFrameSteps = 60000; // [1 ms steps] a minute of device time a frame

// An empty variable counts as unset, so it leaves the default.
bool isSet(const char *value) { return value != nullptr && value[0] != '\0'; }

// "frame:MS" with MS a whole number from 1 to kMostFrameSteps.
bool parseFrameClock(const char *value, int *steps) {
    // sizeof counts the terminating zero too: 7 bytes for "frame:", of which 6 are compared.
    const std::size_t prefix = sizeof kFramePrefix - 1;
    if (std::strncmp(value, kFramePrefix, prefix) != 0) return false;
    const char *digits = value + prefix;
    // strtol would skip blanks and take a sign, so "frame: 5" and "frame:+5" are refused here.
    if (*digits < '0' || *digits > '9') return false;
    // strtol reports overflow through errno and does not clear it on success, so an older error
    // would look like one of its own.
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(digits, &end, 10);
    // "frame:16ms" fails on the rest after the digits, "frame:0" and "frame:60001" on the range,
    // which also makes the cast to int lossless.
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > kMostFrameSteps) return false;
    *steps = static_cast<int>(parsed);
    return true;
}

} // namespace

bool readSettings(const char *device, const char *clock, const char *stylus, const char *path,
                  const char *trace, const char *record, Settings *settings, std::string *error) {
    Settings read;
    if (isSet(device)) {
        if (std::strcmp(device, "absent") == 0) {
            read.deviceAbsent = true;
        } else if (std::strcmp(device, "present") != 0) {
            *error = std::string("palpix-sim: PALPIX_SIM_DEVICE=") + device +
                     ": expected \"absent\" or \"present\"";
            return false;
        }
    }
    // "realtime" leaves frameClockSteps at its default, while "frame:16" sets it to 16.
    if (isSet(clock) && std::strcmp(clock, "realtime") != 0 &&
        !parseFrameClock(clock, &read.frameClockSteps)) {
        *error = std::string("palpix-sim: PALPIX_SIM_CLOCK=") + clock +
                 ": expected \"realtime\" or \"frame:MS\" with MS a whole number of 1 ms steps "
                 "from 1 to " +
                 std::to_string(kMostFrameSteps);
        return false;
    }
    if (isSet(stylus)) {
        if (std::strcmp(stylus, "pointer") == 0) {
            read.stylus = Settings::Stylus::Pointer;
        } else if (std::strcmp(stylus, "path") != 0) {
            *error = std::string("palpix-sim: PALPIX_SIM_STYLUS=") + stylus +
                     ": expected \"path\" or \"pointer\"";
            return false;
        }
    }
    // Needs read.stylus, so it must come after the stylus value is parsed.
    if (isSet(path) && read.stylus == Settings::Stylus::Pointer) {
        // Said rather than ignored: the user meant one of the two.
        *error = std::string("palpix-sim: PALPIX_SIM_PATH=") + path +
                 ": a path is for PALPIX_SIM_STYLUS=path; the pointer stylus follows the mouse";
        return false;
    }
    if (isSet(path)) read.pathFile = path;
    if (isSet(trace)) read.traceFile = trace;
    if (isSet(record)) read.recordFile = record;
    *settings = read;
    return true;
}

// Writes its one field straight into settings, and nothing when the value is refused.
bool readCapture(const char *capture, Settings *settings, std::string *error) {
    if (!isSet(capture) || std::strcmp(capture, "region") == 0) {
        settings->wholeViewport = false;
    } else if (std::strcmp(capture, "viewport") == 0) {
        settings->wholeViewport = true;
    } else {
        *error = std::string("palpix-sim: PALPIX_SIM_CAPTURE=") + capture +
                 ": expected \"region\" or \"viewport\"";
        return false;
    }
    return true;
}

bool readSettingsFromEnvironment(Settings *settings, std::string *error) {
    Settings read;
    // readSettings replaces the whole struct, so readCapture must run after it or its choice would
    // be lost.
    if (!readSettings(std::getenv("PALPIX_SIM_DEVICE"), std::getenv("PALPIX_SIM_CLOCK"),
                      std::getenv("PALPIX_SIM_STYLUS"), std::getenv("PALPIX_SIM_PATH"),
                      std::getenv("PALPIX_SIM_TRACE"), std::getenv("PALPIX_SIM_RECORD"), &read,
                      error) ||
        !readCapture(std::getenv("PALPIX_SIM_CAPTURE"), &read, error))
        return false;
    *settings = read;
    return true;
}

} // namespace simhaptics
