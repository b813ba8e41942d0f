// One session of the device: from a start to its end, all that the driver keeps of it, in
// one object. A start makes it afresh by assignment; GLUT's callbacks reach it through their
// user data. Device thread only.
#pragma once

#include "bridge/CanvasWindow.h"
#include "bridge/DesktopWindow.h"
#include "bridge/Message.h"
#include "bridge/RenderableWindow.h"
#include "scene/HapticScene.h"

#include <cstdint>
#include <type_traits>

struct Session {
    palpix::HapticScene *scene;   // owned; a failed start's stays until the next start's comes
    Message incoming;             // the host's command; reused by every frame
    std::int32_t lastEventResult; // the previous frame's checkEvents, for render
    bool drawnSinceIdle;          // a frame ran since the last idle callback
    bool windowDisplaySent;       // the session's first frame has reported it
    int window;                   // GLUT's id of the session's window; 0 once it is gone
    const char *endCause;         // why the session is ending; null while it runs
    Display *displayCheck;        // the display's connection while the start looks at it
    WindowSizeLimit sizeLimit;    // [px] what the window system makes here
    DesktopWatch desktop;
    CanvasWatch canvas;
};

static_assert(std::is_trivially_destructible_v<Session>,
              "an exit handler must destroy nothing that a frame still uses");
