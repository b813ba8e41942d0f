/*
 * Converts a view-plane point to workspace millimetres, then overrides x and y independently.
 */
#include "shared/PointerSample.h"

#include "shared/DeviceModel.h"

namespace simhaptics {

Vec3 pointerInWorkspace(const PointerInView &pointer, const WorkspaceMapping &mapping) {
    Vec3 at = mapping.toWorkspace(Vec3{pointer.x, pointer.y, 0});
    // The box is centred on the origin, so -1 gives -kWorkspaceWidth / 2.
    if (pointer.outsideX != 0) at.x = pointer.outsideX * kWorkspaceWidth / 2;
    if (pointer.outsideY != 0) at.y = pointer.outsideY * kWorkspaceHeight / 2;
    at.z = 0;
    return at;
}

} // namespace simhaptics
