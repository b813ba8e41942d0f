// How the bridge gets its scene, without seeing the scene's class or the toolkit.
#pragma once

#include "scene/HapticScene.h"

#include <memory>

namespace palpix {

// The scene the host gets: an XYScene reporting through the gateway's sendMessage.
std::unique_ptr<HapticScene> createScene();

} // namespace palpix
