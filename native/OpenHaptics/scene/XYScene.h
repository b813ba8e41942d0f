// One shape, a sphere or a square, drawn with OpenGL and felt as a depth-buffer shape.
#pragma once

#include "scene/HapticScene.h"

#include <HL/hl.h>

#include <cstdint>

namespace palpix {

class XYScene : public HapticScene {
public:
    explicit XYScene(MessageSink sink);

    bool initHaptics() override;
    DeviceFailure deviceFailure() const override;
    void releaseHaptics() override;
    void initGraphics() override;
    int processMessage(const Message *message) override;
    void beginHapticFrame() override;
    void endHapticFrame() override;
    void preRender() override;
    void render(int messageResult, int eventResult) override;
    int checkEvents() override;

    // All fields belong to the client thread; the contact reports work on touched and sink.
    MessageSink sink;                // reports go out here only
    HLuint shapeId = 0;              // set once by a successful initHaptics
    bool touched = false;            // written by touch/untouch reports, read by motion reports
    std::int32_t circleSelected = 1; // nonzero: sphere; zero: square
    HDerror openError = HD_SUCCESS;  // what the last initHaptics's device opening gave
    HHD device = HD_INVALID_HANDLE;  // open from a successful initHaptics to releaseHaptics
    HHLRC context = nullptr;         // the haptic context, as long as the device
};

// The toolkit's event callbacks for contact and motion; userdata is the XYScene. C
// linkage, as the toolkit's callback type has.
extern "C" {
void touchCallback(HLenum event, HLuint object, HLenum thread, HLcache *cache, void *userdata);
void motionCallback(HLenum event, HLuint object, HLenum thread, HLcache *cache, void *userdata);
}

} // namespace palpix
