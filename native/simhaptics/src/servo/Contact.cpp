#include "servo/Contact.h"

#include <algorithm>

namespace simhaptics {

namespace {

ContactOutcome released(const Vec3 &stylus, ContactChange change, HLuint changedShape) {
    ContactOutcome outcome;
    outcome.state.proxy = stylus;
    outcome.change = change;
    outcome.changedShape = changedShape;
    return outcome;
}

ContactOutcome held(const DepthSurface &surface, double surfaceZ, const Vec3 &stylus,
                    const ContactModel &model, ContactChange change) {
    ContactOutcome outcome;
    outcome.state.touching = true;
    outcome.state.shape = surface.shape();
    outcome.state.revision = surface.revision();
    outcome.state.proxy = Vec3{stylus.x, stylus.y, surfaceZ};
    outcome.change = change;
    outcome.changedShape = change == ContactChange::None ? 0 : surface.shape();
    const double depth = (surfaceZ - stylus.z) * model.millimetresPerViewUnit; // [mm]
    outcome.force = std::min(model.stiffness * depth, model.maxForce);
    return outcome;
}

ContactOutcome staying(const SurfaceSet &surfaces, const ContactState &previous, const Vec3 &stylus,
                       const ContactModel &model) {
    const DepthSurface *surface = findSurface(surfaces, previous.shape);
    double z = 0;
    if (surface == nullptr || surface->revision() != previous.revision ||
        !surface->heightAt(stylus.x, stylus.y, &z) || stylus.z > z)
        return released(stylus, ContactChange::Untouch, previous.shape);
    return held(*surface, z, stylus, model, ContactChange::None);
}

ContactOutcome arriving(const SurfaceSet &surfaces, const ContactState &previous,
                        const Vec3 &stylus, const ContactModel &model) {
    const DepthSurface *front = nullptr;
    double frontZ = 0;
    for (const DepthSurface &surface : surfaces) {
        double z = 0;
        if (!surface.heightAt(stylus.x, stylus.y, &z)) continue;
        const bool crossed = previous.proxy.z >= z && stylus.z < z;
        if (crossed && (front == nullptr || z > frontZ)) {
            front = &surface;
            frontZ = z;
        }
    }
    if (front == nullptr) return released(stylus, ContactChange::None, 0);
    return held(*front, frontZ, stylus, model, ContactChange::Touch);
}

} // namespace

ContactOutcome decideContact(const SurfaceSet &surfaces, const ContactState &previous,
                             const Vec3 &stylus, const ContactModel &model) {
    return previous.touching ? staying(surfaces, previous, stylus, model)
                             : arriving(surfaces, previous, stylus, model);
}

} // namespace simhaptics
