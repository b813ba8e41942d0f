// The scene the driver's tests start with: a real XYScene underneath, so that the
// device, the drawing and the journal are real, with every call the driver makes
// written to the timeline (standard output, which the test child sends to a file).
#pragma once

#include "scene/HapticScene.h"

#include <memory>

namespace palpix::test {

class TracedScene : public HapticScene {
public:
    // processMessage answers this plus the message's ID, and checkEvents the frame's
    // number, so that a test can follow where the driver hands each result.
    static constexpr int kMessageResultBase = 100;

    TracedScene();
    ~TracedScene() override;

    // The SceneFactory of startDriver.
    static std::unique_ptr<HapticScene> make();
    // When set before the start, the first frame asks GLUT for this window size [px],
    // and the first frame drawn after that size came lets the host go (see letHostGo).
    static void requestWindowSize(int width, int height);
    // When set before the start, frame `frame` asks the window to close, as a window
    // manager does when the user closes it.
    static void closeWindowInFrame(int frame);
    // When set before the start, frame `frame` hides the window: GLUT draws no more frames.
    static void hideWindowInFrame(int frame);
    // When set, the window gets the window manager's close as the session releases the
    // device: the close is waiting to be read as the window is destroyed. For every scene
    // from then on.
    static void closeWindowAsHapticsRelease();
    // The X window that the frames draw into, once the first frame ran; 0 until then. Any
    // thread may ask.
    static unsigned long drawnWindow();
    // The X window of the latest scene's session, once its graphics were set up; 0 until
    // then. Any thread may ask.
    static unsigned long sessionWindow();

    void resize(int width, int height) override;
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

private:
    void trace(const char *format, ...) const __attribute__((format(printf, 2, 3)));

    std::unique_ptr<HapticScene> real_; // the XYScene of createScene
    int number_;                        // 1 for the first scene of the process
    int frame_ = 0;                     // frames begun so far
    bool resizedAsRequested_ = false;   // the requested window size has come
};

} // namespace palpix::test
