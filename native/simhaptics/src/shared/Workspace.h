// The touch workspace: how view coordinates (those the shapes are drawn in) map onto
// the device's workspace box, and the box's reach.
#pragma once

#include "shared/Vec3.h"

namespace simhaptics {

// A uniform scale and an offset from view coordinates to the workspace [mm], as set up
// by hlLoadIdentity and hlOrtho under HL_TOUCHWORKSPACE.
class WorkspaceMapping {
public:
    // The identity: one view unit is one millimetre.
    WorkspaceMapping() = default;

    // The mapping that fits the box left..right, bottom..top, -zFar..-zNear of view
    // coordinates (glOrtho's convention) uniformly into the workspace box, centred.
    static WorkspaceMapping fitting(double left, double right, double bottom, double top,
                                    double zNear, double zFar);

    // This mapping applied after `inner`, as a matrix product this * inner.
    WorkspaceMapping after(const WorkspaceMapping &inner) const;

    Vec3 toWorkspace(const Vec3 &view) const;
    Vec3 toView(const Vec3 &workspace) const;
    double millimetresPerViewUnit() const { return scale; }

private:
    WorkspaceMapping(double mmPerUnit, const Vec3 &origin) : scale(mmPerUnit), offset(origin) {}

    double scale = 1.0; // [mm per view unit]
    Vec3 offset;        // [mm] where the view origin lies
};

// The point of the workspace box nearest to `workspace` [mm]: the stylus cannot leave it.
Vec3 clampToWorkspace(const Vec3 &workspace);

// The same for a point in view coordinates under `mapping`; inside the box the point is
// kept exactly as given.
Vec3 keepInWorkspace(const Vec3 &view, const WorkspaceMapping &mapping);

} // namespace simhaptics
