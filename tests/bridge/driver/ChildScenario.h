// What a driver test runs in its death-test child, where the driver ends the process:
// the child's standard output becomes the timeline file, which the test reads once the
// child is gone; the host is a ScriptedHost of the test jar.
#pragma once

#include <jni.h>

#include <string>

namespace palpix::test {

// A path in this test's build folder for the files named `name`, the same in the test
// and in its death-test child.
std::string outputPath(const std::string &name);

// Sends standard output (C's and the VM's) to `timelinePath`, and ends a child that
// hangs so that its test fails instead of stalling the suite.
void beginChild(const std::string &timelinePath);

// The simulated device for the next start: present or absent, with its journal at
// `journalPath` (none when empty) and the frame clock, so that runs repeat.
void useSimulatedDevice(bool present, const std::string &journalPath);

// A palpix.drivertest.ScriptedHost playing `script` (see ScriptedHost.java).
jobject makeHost(const char *script);
// The same, as a ScriptedSessionHost: its sessions end without the process.
jobject makeSessionHost(const char *script);
// Waits for the host's script to end; for a host whose init returned.
void joinHost(jobject host);
// Lets a host whose script waits at "awaitGo" go on; called from the test's scene.
void letHostGo();

} // namespace palpix::test
