/*
 * Moves points between view coordinates and the device's millimetre box, and holds them inside
 * that box. A mapping is one scale for all axes plus an offset: toWorkspace multiplies and then
 * adds, toView subtracts and then divides. keepInWorkspace joins the two around a clamp.
 */
#include "shared/Workspace.h"

#include "shared/DeviceModel.h"

#include <algorithm>
#include <cmath>

namespace simhaptics {

namespace {

// The scale that fits `extent` view units into `room` millimetres; a degenerate
// extent constrains nothing.
double fitScale(double room, double extent) {
    const double length = std::fabs(extent);
    return length > 0 ? room / length : HUGE_VAL;
}

} // namespace

WorkspaceMapping WorkspaceMapping::fitting(double left, double right, double bottom, double top,
                                           double zNear, double zFar) {
    // The tightest axis sets the scale: per-axis fits of 80, 60 and 30 give 30, so the whole box
    // fits undistorted.
    double scale =
        std::min({fitScale(kWorkspaceWidth, right - left), fitScale(kWorkspaceHeight, top - bottom),
                  fitScale(kWorkspaceDepth, zFar - zNear)});
    if (!std::isfinite(scale)) scale = 1.0; // a box of no size at all: keep the scale
    const Vec3 centre{(left + right) / 2, (bottom + top) / 2, -(zNear + zFar) / 2};
    return WorkspaceMapping(scale, Vec3{-scale * centre.x, -scale * centre.y, -scale * centre.z});
}

// The inner offset goes through this mapping too: scale 2, offset 1 after scale 3, offset 4 gives
// scale 6, offset 2 * 4 + 1 = 9.
WorkspaceMapping WorkspaceMapping::after(const WorkspaceMapping &inner) const {
    return WorkspaceMapping(scale * inner.scale, toWorkspace(inner.offset));
}

Vec3 WorkspaceMapping::toWorkspace(const Vec3 &view) const {
    return Vec3{scale * view.x + offset.x, scale * view.y + offset.y, scale * view.z + offset.z};
}

Vec3 WorkspaceMapping::toView(const Vec3 &workspace) const {
    return Vec3{(workspace.x - offset.x) / scale, (workspace.y - offset.y) / scale,
                (workspace.z - offset.z) / scale};
}

Vec3 clampToWorkspace(const Vec3 &workspace) {
    return Vec3{std::clamp(workspace.x, -kWorkspaceWidth / 2, kWorkspaceWidth / 2),
                std::clamp(workspace.y, -kWorkspaceHeight / 2, kWorkspaceHeight / 2),
                std::clamp(workspace.z, -kWorkspaceDepth / 2, kWorkspaceDepth / 2)};
}

Vec3 keepInWorkspace(const Vec3 &view, const WorkspaceMapping &mapping) {
    const Vec3 inWorkspace = mapping.toWorkspace(view);
    const Vec3 reached = clampToWorkspace(inWorkspace);
    // Returning the argument itself spares an unclamped point the rounding of a trip there and
    // back.
    return reached == inWorkspace ? view : mapping.toView(reached);
}

} // namespace simhaptics
