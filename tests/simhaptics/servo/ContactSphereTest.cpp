// The contact core on a sphere's front half (r 0.5) sampled the way a depth capture
// samples it, at two grid sizes and without a window: the force points along the true
// normal, changes smoothly along a stroke, and over closed stylus loops the device
// returns no more work than the hand put in, but for the sampled spring's own gain.
#include "ViewCubeSurface.h"
#include "servo/Contact.h"
#include "shared/DeviceModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace simhaptics {
namespace {

constexpr double kRadius = 0.5;   // [view units]
constexpr double kScale = 60.0;   // [mm per view unit] palpix's view cube in the workspace
constexpr double kStepMm = 0.006; // [mm] one 1 ms step of a 6 mm/s stroke
constexpr double kStep = kStepMm / kScale;
constexpr double kPressed = 1.5 / kScale; // [view units] 1.5 mm
constexpr HLuint kShape = 1;
const ContactModel kModel{kScale, kContactStiffness, kMaxForce};
const int kGrids[] = {400, 100}; // [px] a side, over -1..1

SurfaceSet sphere(int grid) {
    SurfaceSet set;
    set.push_back(viewCubeSurface(kShape, grid, [](double x, double y) {
        const double r2 = x * x + y * y;
        return r2 < kRadius * kRadius ? std::sqrt(kRadius * kRadius - r2)
                                      : std::numeric_limits<double>::quiet_NaN();
    }));
    return set;
}

Vec3 onSphere(double polar, double azimuth, double below = 0) {
    const double r = kRadius - below;
    return Vec3{r * std::sin(polar) * std::cos(azimuth), r * std::sin(polar) * std::sin(azimuth),
                r * std::cos(polar)};
}

std::string ratio(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2e", value);
    return text;
}

double degreesBetween(const Vec3 &a, const Vec3 &b) {
    const double c = dot(a, b) / (length(a) * length(b));
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI;
}

// The stylus moved through `points` [view units] in straight lines of kStep a step.
struct Stroke {
    std::vector<Vec3> stylus;
    std::vector<ContactOutcome> outcomes;
};

Stroke strokeThrough(const SurfaceSet &surfaces, const std::vector<Vec3> &points) {
    Stroke run;
    ContactState state;
    state.proxy = points.front();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const int steps = std::max(1, static_cast<int>(distance(points[i - 1], points[i]) / kStep));
        for (int k = 1; k <= steps; ++k) {
            const Vec3 stylus = lerp(points[i - 1], points[i], double(k) / steps);
            const ContactOutcome outcome = decideContact(surfaces, state, stylus, kModel);
            state = outcome.state;
            run.stylus.push_back(stylus);
            run.outcomes.push_back(outcome);
        }
    }
    return run;
}

TEST(ContactSphereTest, TheForcePointsAlongTheTrueNormalAndPressesAsDeepAsTheStylus) {
    for (const int grid : kGrids) {
        const SurfaceSet surfaces = sphere(grid);
        for (double polar = 0; polar <= 64 * M_PI / 180; polar += 4 * M_PI / 180) {
            SCOPED_TRACE(::testing::Message() << grid << " px, " << polar * 180 / M_PI << " deg");
            // From 3 mm outside straight in along the normal to 1.5 mm below the surface.
            const Stroke run = strokeThrough(
                surfaces, {onSphere(polar, 0.3, -3 / kScale), onSphere(polar, 0.3, kPressed)});
            const ContactOutcome &last = run.outcomes.back();
            ASSERT_TRUE(last.state.touching);
            const Vec3 normal = onSphere(polar, 0.3);
            EXPECT_LT(degreesBetween(last.force, normal), 1.0);
            EXPECT_NEAR(length(last.force), kContactStiffness * 1.5, 0.05);
            EXPECT_NEAR(length(last.state.proxy), kRadius, 2.0 / grid);
        }
    }
}

TEST(ContactSphereTest, TheForceChangesSmoothlyAlongAStrokeUnderTheSlope) {
    for (const int grid : kGrids) {
        SCOPED_TRACE(::testing::Message() << grid << " px");
        // Down onto the top, then along a meridian 1.5 mm under the surface out to 55 deg.
        std::vector<Vec3> points = {onSphere(0, 0, -3 / kScale)};
        for (double polar = 0; polar <= 55 * M_PI / 180; polar += 0.5 * M_PI / 180)
            points.push_back(onSphere(polar, 0.7, kPressed));
        const Stroke run = strokeThrough(sphere(grid), points);
        // From where the stylus has come down to its depth: the stroke itself.
        const std::size_t strokeStart = static_cast<std::size_t>((3 + 1.5) / kStepMm);
        double largest = 0; // [N] change of the force between two steps
        for (std::size_t i = strokeStart; i < run.outcomes.size(); ++i) {
            ASSERT_TRUE(run.outcomes[i].state.touching) << "step " << i;
            largest = std::max(largest, distance(run.outcomes[i].force, run.outcomes[i - 1].force));
        }
        RecordProperty("largest force change [N], " + std::to_string(grid) + " px",
                       std::to_string(largest));
        EXPECT_LT(largest, 0.001);
    }
}

TEST(ContactSphereTest, ClosedStylusLoopsReturnNoMoreWorkThanThePressingPutIn) {
    const struct {
        const char *name;
        std::vector<Vec3> loop; // [view units] back to its start
    } loops[] = {
        {"down at x 0.35, in to x 0.2 at z 0.35, up, back over the top",
         {{0.35, 0, 0.6}, {0.35, 0, 0.35}, {0.2, 0, 0.35}, {0.2, 0, 0.6}, {0.35, 0, 0.6}}},
        {"sideways into the flank at z 0.2 and out lower down",
         {{0.7, 0.1, 0.2}, {0.4, 0.1, 0.2}, {0.4, 0.1, 0.1}, {0.7, 0.1, 0.1}, {0.7, 0.1, 0.2}}},
        {"pressed on the top, dragged round a square and lifted",
         {{0, 0, 0.6},
          {0, 0, 0.47},
          {0.2, 0, 0.42},
          {0.2, 0.2, 0.38},
          {0, 0.2, 0.42},
          {0, 0, 0.47},
          {0, 0, 0.6}}},
    };
    for (const int grid : kGrids) {
        const SurfaceSet surfaces = sphere(grid);
        for (const auto &l : loops) {
            SCOPED_TRACE(::testing::Message() << grid << " px, " << l.name);
            const Stroke run = strokeThrough(surfaces, l.loop);
            // The force of a step acts while the stylus moves on to the next one [mJ].
            // The field's own work, its force taken halfway through each move, is about
            // zero for a conservative field; the force held through the move, as the
            // device holds it, gives back up to k |move|^2 / 2 more a step.
            double returned = 0, fieldWork = 0, pressing = 0, sampledGain = 0;
            for (std::size_t i = 0; i + 1 < run.outcomes.size(); ++i) {
                const Vec3 move = kScale * (run.stylus[i + 1] - run.stylus[i]); // [mm]
                const double work = dot(run.outcomes[i].force, move);
                returned += work;
                fieldWork += dot(0.5 * (run.outcomes[i].force + run.outcomes[i + 1].force), move);
                if (work < 0) pressing -= work;
                sampledGain += kContactStiffness * dot(move, move) / 2;
            }
            EXPECT_FALSE(run.outcomes.back().state.touching);
            EXPECT_GT(pressing, 1.0) << "the loop presses in";
            const std::string what = std::to_string(grid) + " px, " + l.name;
            RecordProperty("net work / pressing work, " + what, ratio(returned / pressing));
            RecordProperty("field's own work / pressing work, " + what,
                           ratio(fieldWork / pressing));
            EXPECT_LE(std::fabs(fieldWork), 1e-4 * pressing);
            EXPECT_LE(fieldWork, 0.0) << "what the field does not return, it takes";
            EXPECT_LE(returned, sampledGain + 0.002 * pressing)
                << "returned " << returned << " mJ of " << pressing << " mJ pressed";
        }
    }
}

} // namespace
} // namespace simhaptics
