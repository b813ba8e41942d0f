// How the servo thread asks the system to keep its 1 ms beat: real-time scheduling
// (SCHED_FIFO) and a small timer slack, so that its wake-ups are neither queued behind
// the renderer's threads nor gathered with other timers. Where the process may not
// raise a thread's priority (no rtprio limit, no CAP_SYS_NICE), the thread keeps the
// normal schedule, silently: the device still works, only its beat is looser.
#pragma once

namespace simhaptics {

// The name the servo thread shows in ps, top and /proc/PID/task/*/comm.
constexpr char kServoThreadName[] = "simhaptics-srv"; // 15 characters at most

// SCHED_FIFO priority asked for: above every normal thread, below the kernel's own
// real-time threads and what a user gives a higher one.
constexpr int kServoPriority = 10;
constexpr unsigned long kServoTimerSlack = 1000; // [ns], against Linux's default 50 us

// Servo thread only, at its start: names the calling thread and asks for the above.
// Never call it on the client thread, whose schedule is its host's.
void scheduleServoThread();

} // namespace simhaptics
