#include "servo/Contact.h"

#include <algorithm>
#include <cmath>

namespace simhaptics {

namespace {

// The entry search samples the stylus's move this often per pixel of the height map,
// so that no slope of the surface is stepped over, and at most this often in all.
constexpr double kSamplesPerCell = 2;
constexpr int kMostEntrySamples = 4096;
// Halvings of a bracket, for the point where a move meets the surface or the footprint's
// edge: 2^-40 of the move, a picometre of a metre.
constexpr int kBisections = 40;
// The slide: Gauss-Newton steps towards the nearest point, each shortened until the
// distance to the stylus shrinks by kLeastGain; it stops once a step is below kSettled.
// The proxy starts at the last step's, so one or two steps usually do. A step that gains
// less than kLeastGain is not taken: on a stationary point that is no minimum (the top
// of a sphere with the stylus pressed through past its centre) the depth buffer's
// quantisation would otherwise drift the proxy off in any direction; the stylus's own
// moves then decide where it slides.
constexpr int kMostSlideSteps = 12;
constexpr int kMostShortenings = 12;
constexpr double kSettled = 1e-9;    // [view units]
constexpr double kLeastGain = 1e-12; // [view units]

Vec3 onSurface(double x, double y, const DepthSurface::Sample &at) { return Vec3{x, y, at.z}; }

// A surface as one decision reads it, noting whether it asked about a point whose pixels
// lie outside what was captured: a decision that did is no decision.
class Seen {
public:
    Seen(const DepthSurface &read, bool *unseenRead) : surface(read), unseen(unseenRead) {}

    bool sampleAt(double x, double y, DepthSurface::Sample *at) const {
        return surface.sampleAt(x, y, at, unseen);
    }
    bool heightAt(double x, double y, double *z) const {
        DepthSurface::Sample at;
        if (!sampleAt(x, y, &at)) return false;
        *z = at.z;
        return true;
    }
    bool contains(const Vec3 &point) const {
        double z = 0;
        return heightAt(point.x, point.y, &z) && point.z < z;
    }
    double cellSize() const { return surface.cellSize(); }

private:
    const DepthSurface &surface;
    bool *unseen; // the decision's, which outlives this
};

// Where the footprint ends on the way from `inside` (covered) to `outside`, within a
// bisection's precision: that point of the surface, and its sample in `at`.
Vec3 footprintEdge(const Seen &surface, const Vec3 &inside, const Vec3 &outside,
                   DepthSurface::Sample *at) {
    double lo = 0, hi = 1;
    DepthSurface::Sample probe;
    for (int i = 0; i < kBisections; ++i) {
        const double mid = (lo + hi) / 2;
        const Vec3 p = lerp(inside, outside, mid);
        (surface.sampleAt(p.x, p.y, &probe) ? lo : hi) = mid;
    }
    const Vec3 edge = lerp(inside, outside, lo);
    surface.sampleAt(edge.x, edge.y, at);
    return onSurface(edge.x, edge.y, *at);
}

Vec3 springForce(const Vec3 &proxy, const Vec3 &stylus, const ContactModel &model) {
    const Vec3 force = (model.stiffness * model.millimetresPerViewUnit) * (proxy - stylus);
    const double size = length(force);
    return size > model.maxForce ? (model.maxForce / size) * force : force;
}

ContactOutcome released(const Vec3 &stylus, ContactChange change, HLuint changedShape) {
    ContactOutcome outcome;
    outcome.state.proxy = stylus;
    outcome.change = change;
    outcome.changedShape = changedShape;
    return outcome;
}

ContactOutcome held(const DepthSurface &surface, const Vec3 &proxy, const Vec3 &stylus,
                    const ContactModel &model, ContactChange change) {
    ContactOutcome outcome;
    outcome.state.touching = true;
    outcome.state.shape = surface.shape();
    outcome.state.revision = surface.revision();
    outcome.state.proxy = proxy;
    outcome.change = change;
    outcome.changedShape = change == ContactChange::None ? 0 : surface.shape();
    outcome.force = springForce(proxy, stylus, model);
    return outcome;
}

// Where the way from `from` to `to` first passes into `surface` through its front
// surface (false if it does not); `fraction` of the way, and `entry` the surface point there.
bool frontEntry(const Seen &surface, const Vec3 &from, const Vec3 &to, double *fraction,
                Vec3 *entry) {
    const double cell = surface.cellSize();
    const double across = std::hypot(to.x - from.x, to.y - from.y);
    const double wanted = cell > 0 ? std::ceil(across / cell * kSamplesPerCell) : 1;
    const int samples = static_cast<int>(std::clamp(wanted, 1.0, double(kMostEntrySamples)));
    bool wasOutside = !surface.contains(from);
    double lastFraction = 0;
    for (int k = 1; k <= samples; ++k) {
        const double f = static_cast<double>(k) / samples;
        const bool inside = surface.contains(lerp(from, to, f));
        if (inside && wasOutside) {
            double lo = lastFraction, hi = f;
            for (int i = 0; i < kBisections; ++i) {
                const double mid = (lo + hi) / 2;
                (surface.contains(lerp(from, to, mid)) ? hi : lo) = mid;
            }
            // Through the front when the point just before lies over the footprint
            // (above the surface); beside it, the move came in below the rim.
            const Vec3 before = lerp(from, to, lo);
            const Vec3 after = lerp(from, to, hi);
            DepthSurface::Sample above, at;
            if (surface.sampleAt(before.x, before.y, &above) &&
                surface.sampleAt(after.x, after.y, &at)) {
                *fraction = hi;
                *entry = onSurface(after.x, after.y, at);
                return true;
            }
        }
        wasOutside = !inside;
        lastFraction = f;
    }
    return false;
}

// The point of `surface` nearest `stylus` found by sliding over it from `proxy`, a
// point of the surface (within its footprint).
Vec3 slideTowards(const Seen &surface, const Vec3 &proxy, const Vec3 &stylus) {
    DepthSurface::Sample at;
    if (!surface.sampleAt(proxy.x, proxy.y, &at)) return proxy;
    Vec3 here = onSurface(proxy.x, proxy.y, at);
    double gap = distance(here, stylus);
    for (int step = 0; step < kMostSlideSteps; ++step) {
        // The stylus projected onto the tangent plane here: exact on a plane.
        const Vec3 n = at.normal();
        const Vec3 target = stylus - dot(stylus - here, n) * n;
        DepthSurface::Sample there;
        Vec3 next = surface.sampleAt(target.x, target.y, &there)
                        ? onSurface(target.x, target.y, there)
                        : footprintEdge(surface, here, target, &there);
        // Shortened until nearer the stylus: over a crease the full step overshoots.
        double nextGap = distance(next, stylus);
        for (int i = 0; i < kMostShortenings && nextGap > gap - kLeastGain; ++i) {
            const Vec3 half = lerp(here, next, 0.5);
            if (!surface.sampleAt(half.x, half.y, &there)) break;
            next = onSurface(half.x, half.y, there);
            nextGap = distance(next, stylus);
        }
        if (nextGap > gap - kLeastGain) break;
        const double moved = std::hypot(next.x - here.x, next.y - here.y);
        here = next;
        at = there;
        gap = nextGap;
        if (moved < kSettled) break;
    }
    return here;
}

// Where the way from the proxy to the stylus leaves the proxy's own cell. Near a rim the
// interpolated surface lies a hair off the proxy, so the way seems to enter the shape at
// the proxy itself; that is no way back in, and would hold a stylus dragged off the side.
Vec3 pastProxyCell(const Seen &surface, const Vec3 &proxy, const Vec3 &stylus) {
    const double across = std::hypot(stylus.x - proxy.x, stylus.y - proxy.y);
    const double cell = surface.cellSize();
    return across > cell ? lerp(proxy, stylus, cell / across) : proxy;
}

ContactOutcome staying(const SurfaceSet &surfaces, const ContactState &previous, const Vec3 &stylus,
                       const ContactModel &model, bool *unseen) {
    const DepthSurface *found = findSurface(surfaces, previous.shape);
    if (found == nullptr || found->revision() != previous.revision)
        return released(stylus, ContactChange::Untouch, previous.shape);
    const Seen surface(*found, unseen);
    const Vec3 proxy = slideTowards(surface, previous.proxy, stylus);
    double z = 0;
    const bool clear = !surface.heightAt(stylus.x, stylus.y, &z) || stylus.z > z;
    double fraction = 0;
    Vec3 entry;
    if (clear &&
        !frontEntry(surface, pastProxyCell(surface, proxy, stylus), stylus, &fraction, &entry))
        return released(stylus, ContactChange::Untouch, previous.shape);
    return held(*found, proxy, stylus, model, ContactChange::None);
}

ContactOutcome arriving(const SurfaceSet &surfaces, const ContactState &previous,
                        const Vec3 &stylus, const ContactModel &model, bool *unseen) {
    const DepthSurface *first = nullptr;
    double firstFraction = 0;
    Vec3 firstEntry;
    for (const DepthSurface &surface : surfaces) {
        double fraction = 0;
        Vec3 entry;
        if (frontEntry(Seen(surface, unseen), previous.proxy, stylus, &fraction, &entry) &&
            (first == nullptr || fraction < firstFraction)) {
            first = &surface;
            firstFraction = fraction;
            firstEntry = entry;
        }
    }
    if (first == nullptr) return released(stylus, ContactChange::None, 0);
    return held(*first, slideTowards(Seen(*first, unseen), firstEntry, stylus), stylus, model,
                ContactChange::Touch);
}

} // namespace

ContactOutcome decideContact(const SurfaceSet &surfaces, const ContactState &previous,
                             const Vec3 &stylus, const ContactModel &model) {
    bool unseen = false;
    ContactOutcome outcome = previous.touching
                                 ? staying(surfaces, previous, stylus, model, &unseen)
                                 : arriving(surfaces, previous, stylus, model, &unseen);
    outcome.unseen = unseen;
    return outcome;
}

ContactOutcome holdContact(const ContactState &previous, const Vec3 &stylus,
                           const ContactModel &model) {
    ContactOutcome outcome;
    outcome.state = previous;
    if (previous.touching) outcome.force = springForce(previous.proxy, stylus, model);
    return outcome;
}

} // namespace simhaptics
