// What lives for the whole process, in one object: GLUT, initialised once, the exit rule and
// the window system's handlers. Each part belongs to the file named beside it.
#pragma once

#include "bridge/CanvasWindow.h"
#include "bridge/ProcessEnd.h"
#include "bridge/WindowSystem.h"

#include <type_traits>

// Driver.cpp, on the device thread: GLUT is initialised once per process; the first window,
// its graphics and its first frame each add exit handlers of GLUT's and GL's own, once.
struct GlutStart {
    bool initialised;
    bool firstWindowOpened;
    bool firstGraphicsSet;
    bool firstFrameDrawn;
    // glutInit may rewrite its arguments: writable, and kept for the process.
    char programName[8];
    char *argv[2];
    int argc;
};

struct Process {
    GlutStart glut;
    ExitRule exit;                  // ProcessEnd.cpp
    WindowSystemState windowSystem; // WindowSystem.cpp
    CanvasErrors canvasErrors;      // CanvasWindow.cpp
};

// The one process object; defined in ProcessEnd.cpp.
extern Process process;

static_assert(std::is_trivially_destructible_v<Process>,
              "an exit handler must destroy nothing that a frame still uses");
