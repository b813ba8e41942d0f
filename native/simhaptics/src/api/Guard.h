// No C++ exception leaves a toolkit call: the client is C, or a JNI frame. What a call
// could not do (memory, a thread that cannot be made) ends it with one line on
// standard error and the call's fallback result.
#pragma once

#include <cstdio>
#include <exception>

namespace simhaptics {

inline void reportFailedCall(const char *call, const char *what) noexcept {
    std::fprintf(stderr, "palpix-sim: %s: %s\n", call, what);
    std::fflush(stderr);
}

// Runs `work` for its result; on an exception, reports it and gives `fallback`.
template <class Result, class Work>
Result guarded(const char *call, Result fallback, Work &&work) noexcept {
    try {
        return work();
    } catch (const std::exception &e) {
        reportFailedCall(call, e.what());
    } catch (...) {
        reportFailedCall(call, "failed");
    }
    return fallback;
}

// Runs `work`; on an exception, reports it.
template <class Work> void guarded(const char *call, Work &&work) noexcept {
    guarded(call, false, [&] {
        work();
        return true;
    });
}

} // namespace simhaptics
