// Kept out of the scene library: the scene reports through a MessageSink and never
// sees the JVM; only the bridge knows that the sink is sendMessage.
#include "scene/CreateScene.h"

#include "bridge/JavaGateway.h"
#include "scene/XYScene.h"

namespace palpix {

std::unique_ptr<HapticScene> createScene() { return std::make_unique<XYScene>(sendMessage); }

} // namespace palpix
