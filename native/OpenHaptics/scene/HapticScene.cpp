#include "scene/HapticScene.h"

namespace palpix {

HapticScene::~HapticScene() = default;

DeviceFailure HapticScene::deviceFailure() const { return DeviceFailure::None; }

void HapticScene::releaseHaptics() {}

// Only remembered: the view volume is fixed, so a new window size changes nothing
// that is drawn or felt, and the viewport is left to the windowing layer.
void HapticScene::resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
}

} // namespace palpix
