#include "scene/HapticScene.h"

namespace palpix {

HapticScene::~HapticScene() = default;

DeviceFailure HapticScene::deviceFailure() const { return DeviceFailure::None; }

void HapticScene::releaseHaptics() {}

// Only remembered here: a scene fits its view to it as it draws, where its graphics context
// is surely current.
void HapticScene::resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
}

} // namespace palpix
