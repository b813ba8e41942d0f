// The scene interface through which the frame loop drives what is seen and felt.
#pragma once

#include "bridge/Message.h"

#include <cstdint>

namespace palpix {

// Why initHaptics returned false.
enum class DeviceFailure {
    None,        // it did not
    NotFound,    // no device answered
    BadSettings, // the device's set-up could not be used
};

// Every operation runs on the thread that called the host's init (the client thread).
class HapticScene {
public:
    virtual ~HapticScene();

    // Stores the window size, which the scene's next frame fits its view to.
    virtual void resize(int width, int height);

    // Opens the device and the haptic context; false when the device did not open.
    virtual bool initHaptics() = 0;
    // Why the last initHaptics returned false.
    virtual DeviceFailure deviceFailure() const;
    // Releases what initHaptics opened, for a session that ends without the process; the
    // window's context is still current, unless the window manager has closed the window.
    virtual void releaseHaptics();
    // One-time OpenGL state; the window's context must be current.
    virtual void initGraphics() = 0;
    // Acts on a command from the host; the result goes to the same frame's render.
    virtual int processMessage(const Message *message) = 0;
    virtual void beginHapticFrame() = 0;
    virtual void endHapticFrame() = 0;
    virtual void preRender() = 0;
    virtual void render(int messageResult, int eventResult) = 0;
    // Dispatches haptic events; the result goes to the next frame's render.
    virtual int checkEvents() = 0;

    std::int32_t width = 0;  // [px] last given to resize
    std::int32_t height = 0; // [px]
};

} // namespace palpix
