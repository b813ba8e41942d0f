// Stylus paths: what a good path text gives between and after its points, the one line
// a bad one gives, and the shape of the built-in stroke.
#include "shared/StylusPath.h"
#include "shared/ViewBox.h"

#include <gtest/gtest.h>

#include <string>

namespace simhaptics {
namespace {

// Each coordinate may be off by 1e-12, since interpolation rounds; the trace adds the time to a
// failure, as the callers check many times in a row.
void expectAt(const StylusPath &path, double time, const Vec3 &expected) {
    SCOPED_TRACE(::testing::Message() << "at " << time << " ms");
    const Vec3 at = path.positionAt(time);
    EXPECT_NEAR(at.x, expected.x, 1e-12);
    EXPECT_NEAR(at.y, expected.y, 1e-12);
    EXPECT_NEAR(at.z, expected.z, 1e-12);
}

TEST(StylusPathTest, IsLinearBetweenPointsHeldAfterTheLastAndSkipsCommentsAndBlanks) {
    // The first point is at 100 ms, not 0, so that a time before the path can be asked for. The
    // rows also cover leading blanks, a trailing comment, a carriage return, a line of a tab alone
    // and an exponent.
    const char text[] = "# T X Y Z\n"
                        "\n"
                        "  100 0 0 1   # start, held before it\n"
                        "200 1 -1 0\r\n"
                        "\t\n"
                        "200 2 2 2\n" // a jump: equal times are allowed
                        "1e3 2 2 -2\n";
    StylusPath path;
    std::string error;
    ASSERT_TRUE(StylusPath::parse(text, "p.txt", &path, &error)) << error;
    expectAt(path, 0, {0, 0, 1});
    expectAt(path, 100, {0, 0, 1});
    // Halfway from (0, 0, 1) at 100 ms to (1, -1, 0) at 200 ms.
    expectAt(path, 150, {0.5, -0.5, 0.5});
    // At the very time of a jump the earlier of the two points still holds; the later one, (2, 2,
    // 2), only starts the next segment.
    expectAt(path, 200, {1, -1, 0});
    // 400 of the 800 ms from z = 2 to z = -2 have passed: 2 - 4 * 0.5 = 0.
    expectAt(path, 600, {2, 2, 0});
    expectAt(path, 1000, {2, 2, -2});
    expectAt(path, 99999, {2, 2, -2});
}

TEST(StylusPathTest, ABadFileGivesOneLineNamingFileAndLine) {
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"0 0 0 0\n10 1 1\n", "palpix-sim: p.txt:2: expected \"T X Y Z\""},
        {"0 0 0 0\n# fine\n10 1 1 1 1\n", "palpix-sim: p.txt:3: expected \"T X Y Z\""},
        {"0 0 0 zero\n", "palpix-sim: p.txt:1: expected \"T X Y Z\""},
        {"0,5 0 0 0\n", "palpix-sim: p.txt:1: expected \"T X Y Z\""},
        {"0 0 0 0\n20 0 0 0\n10 0 0 0\n", "palpix-sim: p.txt:3: times must not decrease"},
        {"-1 0 0 0\n", "palpix-sim: p.txt:1: time must not be negative"},
        {"0 0 0 1e999\n", "palpix-sim: p.txt:1: expected \"T X Y Z\""},
        {"# only a comment\n\n", "palpix-sim: p.txt: no point \"T X Y Z\" in it"},
        {"", "palpix-sim: p.txt: no point \"T X Y Z\" in it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        StylusPath path;
        std::string error;
        EXPECT_FALSE(StylusPath::parse(c.text, "p.txt", &path, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(StylusPathTest, TheBuiltInStrokeTouchesBothShapesCrossesTheEdgeAndRepeats) {
    const StylusPath path = StylusPath::builtIn();
    constexpr double kPeriod = 4000; // [ms]
    // Each start value fails its check below, so a path that never gets there cannot pass by
    // default.
    double highest = -1, lowest = 1, rightmost = -1, lowestAtCentre = 1;
    for (double t = 0; t < kPeriod; t += 1) {
        const Vec3 p = path.positionAt(t);
        highest = std::max(highest, p.z);
        lowest = std::min(lowest, p.z);
        rightmost = std::max(rightmost, p.x);
        // Compared exactly with 0: only samples right on the axis count. Without one,
        // lowestAtCentre stays 1 and its check fails.
        if (p.x == 0 && p.y == 0) lowestAtCentre = std::min(lowestAtCentre, p.z);
        // One period later the position must be equal, not just near, so the time has to be folded
        // back without rounding.
        const Vec3 again = path.positionAt(t + kPeriod);
        EXPECT_EQ(again.x, p.x);
        EXPECT_EQ(again.z, p.z);
    }
    EXPECT_GT(path.positionAt(0).z, 0.5) << "starts clear of the sphere's top";
    EXPECT_LT(lowestAtCentre, 0.0) << "comes down through both surfaces at the middle";
    EXPECT_GT(rightmost, 0.5) << "strokes past the shape's edge";
    EXPECT_GT(highest, 0.5);
    EXPECT_LT(lowest, 0.0);
}

TEST(StylusPathTest, ACursorCarriedFromStepToStepFindsWhatAFreshSearchFinds) {
    // Jumps (equal times), holds and a repeat, stepped through twice as the servo does.
    std::string text;
    // Each round writes two points at the same time, a jump every 10 ms: i = 8 gives "80 1 0 2"
    // and "80 3 1 0". The last pair is at 490 ms, and from there on the path is held.
    for (int i = 0; i < 50; ++i)
        text += std::to_string(i * 10) + " " + std::to_string(i % 7) + " 0 " +
                std::to_string(i % 3) + "\n" + std::to_string(i * 10) + " " +
                std::to_string(i % 5) + " 1 0\n";
    StylusPath path;
    std::string error;
    ASSERT_TRUE(StylusPath::parse(text, "cursor.path", &path, &error)) << error;
    const StylusPath repeating = StylusPath::builtIn();
    // The cast gives both list elements one type, which the loop needs to deduce its list.
    for (const StylusPath *p : {static_cast<const StylusPath *>(&path), &repeating}) {
        // A cursor belongs to one path, so each path starts with its own at 0.
        std::size_t cursor = 0;
        // 9000 ms takes the built-in stroke past its repeats at 4000 and 8000 ms, where a cursor
        // carried forward has to find the start of the path again.
        for (double t = 0; t < 9000; t += 0.5) {
            SCOPED_TRACE(::testing::Message() << "at " << t << " ms");
            const Vec3 fresh = p->positionAt(t);
            const Vec3 carried = p->positionAt(t, &cursor);
            // Stops at the first difference, as a cursor gone astray could fail at thousands of
            // later steps too.
            ASSERT_EQ(carried, fresh);
        }
    }
}

TEST(StylusPathTest, TheReachHoldsEveryStepOfItsTimeAndTheWayBetweenThem) {
    StylusPath file;
    std::string error;
    ASSERT_TRUE(StylusPath::parse("0 0 0 1\n100 0.5 0 1\n200 0.5 0.5 0\n", "f", &file, &error));
    const StylusPath builtIn = StylusPath::builtIn(); // repeats every 4000 ms
    const struct {
        const char *name;
        const StylusPath *path;
        double from, to; // [ms]
    } cases[] = {
        {"within a segment", &file, 10, 40},
        {"over a point", &file, 50, 150},
        {"past the last point, held", &file, 150, 900},
        {"the built-in stroke, right past the edge", &builtIn, 2300, 2500},
        {"over its repeat", &builtIn, 3500, 4900},
        {"longer than its period", &builtIn, 1000, 9500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        double travel = 0;
        const ViewBox box = c.path->reach(c.from, c.to, &travel);
        double walked = 0;
        Vec3 last = c.path->positionAt(c.from);
        // Walks the same time in steps of 1 ms: each position has to lie in the box, its walls
        // included.
        for (double t = c.from; t <= c.to; t += 1) {
            const Vec3 at = c.path->positionAt(t);
            EXPECT_TRUE(at.x >= box.xMin && at.x <= box.xMax && at.y >= box.yMin &&
                        at.y <= box.yMax)
                << "at " << t << " ms: " << at.x << " " << at.y;
            // The straight ways between samples add up to no more than the path's own length, so
            // the travel reported must be at least this sum, less rounding.
            walked += distance(last, at);
            last = at;
        }
        EXPECT_GE(travel, walked - 1e-9);
    }
    // The loop above would also accept a box far too large, so one case is checked for its exact
    // size: x runs from 0.5 * 10 / 100 = 0.05 to 0.5 * 40 / 100 = 0.2, a travel of 0.15.
    double travel = 0;
    const ViewBox box = file.reach(10, 40, &travel);
    EXPECT_NEAR(box.xMin, 0.05, 1e-12) << "no more than the steps there";
    EXPECT_NEAR(box.xMax, 0.2, 1e-12);
    EXPECT_NEAR(travel, 0.15, 1e-12);
}

} // namespace
} // namespace simhaptics
