// Approaches onto the shapes as a real window draws them, at two viewport sizes: from
// any direction in front of the surface the stylus touches it once, the proxy then on
// the true surface within a pixel, and stays in contact while it presses on (it never
// passes through); pressed in, the force points along the true normal; stroked under
// the slope, the force changes smoothly from step to step (read from the recording).
#include "DeviceTest.h"
#include "TestWindow.h"
#include "shared/Vec3.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace simhaptics::test {
namespace {

constexpr int kFrameSteps = 25;        // [1 ms steps] a frame
constexpr int kHoldFirst = 50;         // [ms] held at the start while surfaces come in
constexpr double kSpeed = 0.001;       // [view units per ms] 60 mm/s at 60 mm a view unit
constexpr double kFromOutside = 0.1;   // [view units] the start, before the surface
constexpr double kOnInside = 0.03;     // [view units] how far past the surface it goes on
constexpr double kRadius = 0.5;        // [view units] of the drawn sphere
constexpr double kMostNormalError = 5; // [degrees] the sphere's 64 facets, and a pixel

int viewport = kWindowSize; // [px] a side, that the draw functions use
void inViewport(void (*draw)()) {
    glViewport(0, 0, viewport, viewport);
    draw();
}
void sphereInViewport() { inViewport(drawSphere); }
void squareInViewport() { inViewport(drawSquare); }

std::vector<Vec3> touchProxies; // HL_PROXY_POSITION at each touch
void recordTouchProxy(HLenum, HLuint, HLenum, HLcache *, void *) {
    HLdouble p[3];
    hlGetDoublev(HL_PROXY_POSITION, p);
    touchProxies.push_back(Vec3{p[0], p[1], p[2]});
}

Vec3 readVector(HLenum which) {
    HLdouble v[3];
    hlGetDoublev(which, v);
    return Vec3{v[0], v[1], v[2]};
}

double degreesBetween(const Vec3 &a, const Vec3 &b) {
    const double c = dot(a, b) / (length(a) * length(b));
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI;
}

// A path [ms, view units]: held at `from`, then straight through `to` at kSpeed.
std::string straightPath(const Vec3 &from, const Vec3 &to) {
    std::ostringstream path;
    path.imbue(std::locale::classic());
    path.precision(9);
    const double travel = distance(from, to) / kSpeed;
    path << 0 << ' ' << from.x << ' ' << from.y << ' ' << from.z << '\n'
         << kHoldFirst << ' ' << from.x << ' ' << from.y << ' ' << from.z << '\n'
         << kHoldFirst + travel << ' ' << to.x << ' ' << to.y << ' ' << to.z << '\n';
    return path.str();
}

struct Approach {
    std::string name;
    bool sphere;
    Vec3 at;        // [view units] a point of the true surface
    Vec3 direction; // of the approach, of unit length, into the surface
};

Vec3 unit(const Vec3 &v) { return (1.0 / length(v)) * v; }

std::vector<Approach> approaches() {
    std::vector<Approach> all;
    // Onto the sphere at r 0.4 from 10 to 75 degrees off the vertical, leaning in.
    for (const double tilt : {10.0, 30.0, 45.0, 75.0})
        for (const double azimuth : {0.0, 2.1, 4.2}) {
            const Vec3 out{std::cos(azimuth), std::sin(azimuth), 0};
            const double t = tilt * M_PI / 180;
            Approach a;
            a.name =
                "sphere, " + std::to_string(int(tilt)) + " deg, azimuth " + std::to_string(azimuth);
            a.sphere = true;
            a.at = Vec3{0.4 * out.x, 0.4 * out.y, std::sqrt(kRadius * kRadius - 0.16)};
            a.direction = unit(Vec3{-std::sin(t) * out.x, -std::sin(t) * out.y, -std::cos(t)});
            all.push_back(a);
        }
    // Sideways into the sphere's flank at z 0.2, from 8 directions.
    const double flank = std::sqrt(kRadius * kRadius - 0.04);
    for (int i = 0; i < 8; ++i) {
        const double azimuth = i * M_PI / 4 + 0.1;
        const Vec3 out{std::cos(azimuth), std::sin(azimuth), 0};
        all.push_back({"sphere's flank, azimuth " + std::to_string(azimuth), true,
                       Vec3{flank * out.x, flank * out.y, 0.2}, Vec3{-out.x, -out.y, 0}});
    }
    // Onto the square, straight and slanted, well inside its edges.
    for (const double tilt : {0.0, 30.0, 60.0, 75.0})
        for (const double azimuth : {0.5, 3.5}) {
            const double t = tilt * M_PI / 180;
            all.push_back({"square, " + std::to_string(int(tilt)) + " deg", false,
                           Vec3{0.2 * std::cos(azimuth), 0.2 * std::sin(azimuth), 0},
                           unit(Vec3{std::sin(t) * std::cos(azimuth),
                                     std::sin(t) * std::sin(azimuth), -std::cos(t)})});
        }
    return all;
}

class ApproachTest : public DeviceTest {
protected:
    bool openOn(const std::string &pathText, const std::string &record = "") {
        Settings settings = onPath(pathText, kFrameSteps);
        settings.recordFile = record;
        if (!open(settings)) return false;
        hlAddEventCallback(HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD, recordTouchProxy,
                           nullptr);
        touchProxies.clear();
        return true;
    }
    void TearDown() override {
        glViewport(0, 0, kWindowSize, kWindowSize);
        DeviceTest::TearDown();
    }
};

TEST_F(ApproachTest, EveryApproachTouchesOnTheTrueSurfaceAndPressesOnWithoutPassingThrough) {
    for (const int size : {kWindowSize, kWindowSize / 2}) {
        viewport = size;
        const double cell = 2.0 / size; // [view units] a pixel
        for (const Approach &a : approaches()) {
            SCOPED_TRACE(::testing::Message() << size << " px, " << a.name);
            const Vec3 from = a.at - kFromOutside * a.direction;
            const Vec3 to = a.at + kOnInside * a.direction;
            ASSERT_TRUE(openOn(straightPath(from, to)));
            const int pathFrames = static_cast<int>(
                (kHoldFirst + (kFromOutside + kOnInside) / kSpeed) / kFrameSteps + 5);
            for (int i = 0; i < pathFrames; ++i)
                frame(a.sphere ? sphereInViewport : squareInViewport);

            int touches = 0, untouches = 0;
            for (const Delivered &d : delivered) {
                touches += d.event == HL_EVENT_TOUCH;
                untouches += d.event == HL_EVENT_UNTOUCH;
            }
            EXPECT_EQ(touches, 1);
            EXPECT_EQ(untouches, 0) << "pressed on, it stays in contact";
            ASSERT_EQ(touchProxies.size(), 1u);
            const Vec3 touched = touchProxies[0];
            const Vec3 proxy = readVector(HL_PROXY_POSITION);
            for (const Vec3 &p : {touched, proxy}) {
                if (a.sphere)
                    EXPECT_NEAR(length(p), kRadius, cell) << p.x << " " << p.y << " " << p.z;
                else
                    EXPECT_NEAR(p.z, 0.0, cell) << p.x << " " << p.y << " " << p.z;
            }
            EXPECT_LT(distance(touched, a.at), 2 * cell) << "where the approach met it";
            const Vec3 force = readVector(HL_DEVICE_FORCE);
            const Vec3 normal = a.sphere ? proxy : Vec3{0, 0, 1};
            EXPECT_LT(degreesBetween(force, normal), kMostNormalError);
            endCase();
        }
    }
}

// The recording's force columns [N], one row a step, and its touched-shape column.
struct RecordedForces {
    std::vector<Vec3> force;
    std::vector<unsigned> shape;
};

RecordedForces readForces(const std::string &text) {
    RecordedForces read;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        long long time = 0;
        double v[9];
        unsigned shape = 0;
        if (std::sscanf(line.c_str(), "%lld,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%u", &time, &v[0],
                        &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &shape) != 11)
            continue;
        read.force.push_back(Vec3{v[6], v[7], v[8]});
        read.shape.push_back(shape);
    }
    return read;
}

TEST_F(ApproachTest, TheForceChangesSmoothlyAlongAStrokeUnderTheSlope) {
    constexpr double kUnder = 1.5 / 60;   // [view units] 1.5 mm under the surface
    constexpr double kStep = 0.006 / 60;  // [view units per ms] 6 mm/s
    constexpr double kMostChange = 0.005; // [N] between two steps, under the spring's own
                                          // k v dt of 0.0054 N
    // Down onto the sphere at 5 degrees, then 1.5 mm under it along a meridian to 50.
    std::ostringstream path;
    path.imbue(std::locale::classic());
    path.precision(9);
    const auto at = [](double polar, double below) {
        const double r = kRadius - below, p = polar * M_PI / 180;
        return Vec3{r * std::sin(p) * 0.8, r * std::sin(p) * 0.6, r * std::cos(p)};
    };
    double time = kHoldFirst;
    Vec3 last = at(5, -0.05);
    path << "0 " << last.x << ' ' << last.y << ' ' << last.z << '\n';
    for (double polar = 5; polar <= 50; polar += 0.25) {
        const Vec3 next = at(polar, kUnder);
        time += distance(last, next) / kStep;
        path << time << ' ' << next.x << ' ' << next.y << ' ' << next.z << '\n';
        last = next;
    }
    const int strokeStart = static_cast<int>(kHoldFirst + (0.05 + kUnder) / kStep);
    for (const int size : {kWindowSize, kWindowSize / 2}) {
        SCOPED_TRACE(::testing::Message() << size << " px");
        viewport = size;
        const std::string record = pathInTemp("stroke.csv");
        ASSERT_TRUE(openOn(path.str(), record));
        for (int i = 0; i < static_cast<int>(time) / kFrameSteps; ++i) frame(sphereInViewport);
        endCase();

        const RecordedForces recorded = readForces(readFile(record));
        ASSERT_GT(recorded.force.size(), static_cast<std::size_t>(time) - kFrameSteps);
        double largest = 0;
        for (std::size_t i = strokeStart; i < recorded.force.size(); ++i) {
            ASSERT_NE(recorded.shape[i], 0u) << "in contact all along, step " << i + 1;
            largest = std::max(largest, distance(recorded.force[i], recorded.force[i - 1]));
        }
        RecordProperty("largest force change [N], " + std::to_string(size) + " px",
                       std::to_string(largest));
        EXPECT_LT(largest, kMostChange);
    }
}

} // namespace
} // namespace simhaptics::test
