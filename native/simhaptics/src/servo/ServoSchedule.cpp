#include "servo/ServoSchedule.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace simhaptics {

static_assert(sizeof kServoThreadName <= 16, "Linux keeps 15 characters of a thread's name");

void scheduleServoThread() {
    pthread_setname_np(pthread_self(), kServoThreadName);
    prctl(PR_SET_TIMERSLACK, kServoTimerSlack, 0, 0, 0);
    sched_param param{};
    param.sched_priority = kServoPriority;
    // Refused without the privilege (EPERM): the normal schedule stays, as it was.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

} // namespace simhaptics
