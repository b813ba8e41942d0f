// A mutex whose holder runs at the priority of the most urgent thread waiting for it
// (POSIX priority inheritance). The servo thread runs at real-time priority and the
// client thread at its host's: with a plain mutex, a client thread preempted by the
// renderer's threads while it holds the lock would keep the servo waiting for as long
// as those run. std::lock_guard and std::unique_lock take it.
#pragma once

#include <pthread.h>

namespace simhaptics {

class PriorityInheritingMutex {
public:
    PriorityInheritingMutex();
    ~PriorityInheritingMutex();
    PriorityInheritingMutex(const PriorityInheritingMutex &) = delete;
    PriorityInheritingMutex &operator=(const PriorityInheritingMutex &) = delete;

    void lock();
    void unlock();

private:
    pthread_mutex_t handle;
};

} // namespace simhaptics
