#include "shared/PriorityInheritingMutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simhaptics {

namespace {

// These fail only when the system has no room for one more mutex or this one is
// broken: nothing sound is left to go on with.
void check(int result, const char *call) {
    if (result == 0) return;
    std::fprintf(stderr, "simhaptics: %s: %s\n", call, std::strerror(result));
    std::abort();
}

} // namespace

PriorityInheritingMutex::PriorityInheritingMutex() {
    pthread_mutexattr_t attributes;
    check(pthread_mutexattr_init(&attributes), "pthread_mutexattr_init");
    check(pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT),
          "pthread_mutexattr_setprotocol");
    check(pthread_mutex_init(&handle, &attributes), "pthread_mutex_init");
    pthread_mutexattr_destroy(&attributes);
}

PriorityInheritingMutex::~PriorityInheritingMutex() { pthread_mutex_destroy(&handle); }

void PriorityInheritingMutex::lock() { check(pthread_mutex_lock(&handle), "pthread_mutex_lock"); }

void PriorityInheritingMutex::unlock() {
    check(pthread_mutex_unlock(&handle), "pthread_mutex_unlock");
}

} // namespace simhaptics
