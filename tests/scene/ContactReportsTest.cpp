// The touch, untouch and motion reports: events injected into the simulated device,
// and a real contact made by its servo loop following a stylus path.
#include "AllocationCounter.h"
#include "SceneTest.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace palpix::test {
namespace {

using ::testing::ElementsAreArray;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// "%f" writes this as 301 digits, a point and six decimals, 308 characters in all, so a single
// coordinate already overflows the args field.
constexpr double kHuge = 1e300;
// The real identifier exists only once a row has started the scene, so the loop in the test puts
// it in for this value, in events and expected reports alike.
constexpr HLuint kOwnShape = 0; // stands for the scene's shapeId in the table

// "%f" of a value as a long text, cut to what fits 64 bytes with its NUL.
std::string cutPositionText(double x, double y) {
    // Roomy enough for the longest pair in the table: two times -1e300 take 309 characters each,
    // 619 with the space between.
    char full[1024];
    std::snprintf(full, sizeof full, "%f %f", x, y);
    // One byte of the field stays free for the NUL. With kHuge as x the cut falls inside its
    // digits, so nothing of y is left in the text.
    return std::string(full).substr(0, kArgsSize - 1);
}

struct Event {
    HLenum type;
    HLuint object; // kOwnShape: the scene's shape
    double x, y, z;
};

struct ReportCase {
    const char *name;
    std::vector<Event> events;
    std::vector<Report> expected; // ID 0 stands for the scene's shape
    bool touchedAfter;
};

class ContactReportsTest : public SceneTest {};

// Each row starts the device afresh, queues its events and has one checkEvents deliver them all,
// then compares the reports in order. A reported position is the view position plus 0.5 on both
// axes, neither clamped nor dependent on z: -0.75 0.25 becomes -0.250000 0.750000. Motions are
// reported only between a touch and an untouch, whichever object they name. Identifiers keep their
// bits but are read as signed, so 0xFFFFFFFF arrives as -1.
TEST_F(ContactReportsTest, EventsGiveTheReportsOfTheTable) {
    const ReportCase cases[] = {
        {"touch, touch again",
         {{HL_EVENT_TOUCH, kOwnShape, 0, 0, 0.5}, {HL_EVENT_TOUCH, kOwnShape, 0, 0, 0.5}},
         {{0, "touch", "yes"}, {0, "touch", "yes"}},
         true},
        {"untouch while untouched",
         {{HL_EVENT_UNTOUCH, kOwnShape, 0, 0, 0.5}},
         {{0, "touch", "no"}},
         false},
        {"motion before a touch and after an untouch",
         {{HL_EVENT_MOTION, kOwnShape, 0.1, 0.2, 0.3},
          {HL_EVENT_TOUCH, kOwnShape, 0, 0, 0.5},
          {HL_EVENT_UNTOUCH, kOwnShape, 0, 0, 0.5},
          {HL_EVENT_MOTION, kOwnShape, 0.1, 0.2, 0.3}},
         {{0, "touch", "yes"}, {0, "touch", "no"}},
         false},
        {"centre, whatever z, and the same place twice",
         {{HL_EVENT_TOUCH, kOwnShape, 0, 0, 0.5},
          {HL_EVENT_MOTION, kOwnShape, 0, 0, 0.5},
          {HL_EVENT_MOTION, kOwnShape, 0, 0, -0.9},
          {HL_EVENT_MOTION, kOwnShape, 0, 0, 0}},
         {{0, "touch", "yes"},
          {0, "position", "0.500000 0.500000"},
          {0, "position", "0.500000 0.500000"},
          {0, "position", "0.500000 0.500000"}},
         true},
        {"edges and beyond, unclamped",
         {{HL_EVENT_TOUCH, kOwnShape, 0, 0, 0},
          {HL_EVENT_MOTION, kOwnShape, -0.5, 0.5, 0},
          {HL_EVENT_MOTION, kOwnShape, -0.75, 0.25, 0},
          {HL_EVENT_MOTION, kOwnShape, 0.8, -1.25, 0}},
         {{0, "touch", "yes"},
          {0, "position", "0.000000 1.000000"},
          {0, "position", "-0.250000 0.750000"},
          {0, "position", "1.300000 -0.750000"}},
         true},
        {"identifiers passed on bit for bit",
         {{HL_EVENT_TOUCH, 0x80000000u, 0, 0, 0},
          {HL_EVENT_MOTION, 7, 0.25, 0, 0},
          {HL_EVENT_MOTION, 0xFFFFFFFFu, 0.25, 0, 0},
          {HL_EVENT_UNTOUCH, 0x80000001u, 0, 0, 0}},
         {{INT32_MIN, "touch", "yes"},
          {7, "position", "0.750000 0.500000"},
          {-1, "position", "0.750000 0.500000"},
          {INT32_MIN + 1, "touch", "no"}},
         false},
        {"huge and non-finite positions stay within the record",
         {{HL_EVENT_TOUCH, kOwnShape, 0, 0, 0},
          {HL_EVENT_MOTION, kOwnShape, kHuge, 0, 0},
          {HL_EVENT_MOTION, kOwnShape, -kHuge, -kHuge, 0},
          {HL_EVENT_MOTION, kOwnShape, kNaN, kInf, 0},
          {HL_EVENT_MOTION, kOwnShape, -kInf, 0, kNaN}},
         {{0, "touch", "yes"},
          {0, "position", cutPositionText(kHuge, 0.5)},
          {0, "position", cutPositionText(-kHuge, -kHuge)},
          {0, "position", "nan inf"},
          {0, "position", "-inf 0.500000"}},
         true},
    };
    for (const ReportCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start());
        for (const Event &event : c.events) {
            const HLdouble position[3] = {event.x, event.y, event.z};
            const HLuint object = event.object == kOwnShape ? scene.shapeId : event.object;
            // This only queues the event; the callbacks run in checkEvents below, so every event
            // of the row is waiting before the first report is made.
            simhaptics::queueEvent(event.type, object, position);
        }
        // Marks where the journal ends before the events are delivered, so that the reads counted
        // below are those of this checkEvents alone.
        const std::size_t journalled = journal().size();
        EXPECT_EQ(scene.checkEvents(), 0);
        std::vector<Report> expected = c.expected;
        // The table is const and shared, so the shape's identifier goes into a copy of the
        // expected reports.
        for (Report &report : expected)
            if (report.id == 0) report.id = static_cast<std::int32_t>(scene.shapeId);
        EXPECT_THAT(reports, ElementsAreArray(expected));
        EXPECT_EQ(scene.touched, c.touchedAfter);
        // The position is read for every motion, touched or not.
        const auto lines = journal();
        const auto motions = std::count_if(c.events.begin(), c.events.end(), [](const Event &e) {
            return e.type == HL_EVENT_MOTION;
        });
        // The row with a motion before the touch and another after the untouch expects no position
        // report, yet must show two reads here.
        const auto reads =
            std::count_if(lines.begin() + journalled, lines.end(), [](const std::string &line) {
                return line.rfind("hlGetDoublev HL_DEVICE_POSITION", 0) == 0;
            });
        EXPECT_EQ(reads, motions);

        // All rows share one fixture, so each must leave it as it found it. The first row ends
        // touched; without the reset the next would not begin with an untouch while untouched.
        simhaptics::shutdown();
        reports.clear();
        scene.touched = false;
    }
}

// Calls the callbacks directly instead of through the event queue, so that the count covers their
// own work and not the simulator's delivery.
TEST_F(ContactReportsTest, ReportsUseNoHeap) {
    if (!AllocationCounter::available()) GTEST_SKIP() << "allocations cannot be counted here";
    ASSERT_TRUE(start());
    // The sink is a plain function pointer, which a lambda converts to only without captures,
    // hence the static state. A Message copied whole needs no heap, whereas recording it as
    // strings could allocate and spoil the count.
    static int delivered = 0;
    static Message lastReport;
    XYScene counted([](const Message *message) {
        ++delivered;
        lastReport = *message;
    });
    const HLuint shape = scene.shapeId;

    // Made only after the device has started and the scene is built, so their allocations stay out
    // of the count.
    AllocationCounter counter;
    touchCallback(HL_EVENT_TOUCH, shape, HL_CLIENT_THREAD, nullptr, &counted);
    motionCallback(HL_EVENT_MOTION, shape, HL_CLIENT_THREAD, nullptr, &counted);
    touchCallback(HL_EVENT_UNTOUCH, shape, HL_CLIENT_THREAD, nullptr, &counted);
    motionCallback(HL_EVENT_MOTION, shape, HL_CLIENT_THREAD, nullptr, &counted);
    EXPECT_EQ(counter.count(), 0);
    // Touch, motion and untouch each give one report; the last motion follows the untouch and
    // gives none, which is why the final text is still "no".
    EXPECT_EQ(delivered, 3);
    EXPECT_STREQ(lastReport.args, "no");
}

// A VM takes its locale from the environment, and a German one writes "0,5" for "%f".
constexpr char kCommaLocale[] = "de_DE.UTF-8"; // scripts/setup makes it

// Puts the process back in the C locale however the test ends.
struct ClassicLocaleAtEnd {
    ~ClassicLocaleAtEnd() { std::setlocale(LC_ALL, "C"); }
};

TEST_F(ContactReportsTest, PositionsKeepTheDecimalPointWhateverTheHostsLocale) {
    // Declared before the locale is changed, so that the skip and a failed assertion, which both
    // return early, restore it too.
    const ClassicLocaleAtEnd restore;
    if (std::setlocale(LC_ALL, kCommaLocale) == nullptr) {
        GTEST_SKIP() << "no " << kCommaLocale << " locale here (scripts/setup makes it)";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%f", 0.5);
    // Without this check a locale that writes a point would let the test pass while proving
    // nothing.
    EXPECT_STREQ(probe, "0,500000") << "the locale's decimal separator is in force";
    ASSERT_TRUE(start());
    const HLdouble position[3] = {0.25, -0.25, 0.0};
    simhaptics::queueEvent(HL_EVENT_TOUCH, scene.shapeId, position);
    simhaptics::queueEvent(HL_EVENT_MOTION, scene.shapeId, position);
    scene.checkEvents();
    ASSERT_EQ(reports.size(), 2u);
    // 0.25 and -0.25, each moved by 0.5, with points although the probe above got a comma.
    EXPECT_STREQ(reports[1].args.c_str(), "0.750000 0.250000");
}

// Down through the top of the shape, across until past its right edge, and up again,
// in view units: below both the sphere's top (z 0.5) and the square (z 0).
constexpr char kStrokePath[] = "# T[ms] X Y Z\n"
                               "0    0   0  0.9\n"
                               "100  0   0  0.9\n"
                               "300  0   0 -0.2\n"
                               "700  0.8 0 -0.2\n"
                               "800  0.8 0  0.9\n";
// 100 frames make 1000 ms; the path ends at 800 ms, which leaves 200 ms at rest above the shape
// for the untouch to arrive.
constexpr int kStrokeFrames = 100; // at 10 ms a frame: the whole path and a rest

// The stylus moves right by 0.02 a frame from 300 ms on, so it passes the shape's edge at x 0.5 at
// about 550 ms, while still below the surface. The reported x should therefore climb from 0.5 to
// about 1.0 and stop there, with one touch before and one untouch after.
TEST_F(ContactReportsTest, AStrokeAcrossTheShapeTouchesFollowsAndLeaves) {
    for (const char *shape : {"circle", "square"}) {
        SCOPED_TRACE(shape);
        const std::string path = pathInTemp("stroke.path");
        // The temporary stream closes at the end of this statement, so the path is on disk before
        // start has it read.
        std::ofstream(path) << kStrokePath;
        simhaptics::Settings settings;
        settings.pathFile = path;
        ASSERT_TRUE(start(settings));
        const Message select = commandMessage("change", shape, 0);
        ASSERT_EQ(frame(&select), 0);
        for (int i = 0; i < kStrokeFrames; ++i) ASSERT_EQ(frame(), 0);

        const auto shapeId = static_cast<std::int32_t>(scene.shapeId);
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports.front(), (Report{shapeId, "touch", "yes"}));
        EXPECT_EQ(reports.back(), (Report{shapeId, "touch", "no"}));
        EXPECT_FALSE(scene.touched);

        double previousX = 0.0;
        int positions = 0;
        // Leaves out the first and last reports, the touch and the untouch. Everything between
        // must be a position, so a contact that broke and came back on the way would fail.
        for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << reports[i]);
            ASSERT_EQ(reports[i].command, "position");
            double x = 0, y = 0;
            ASSERT_EQ(std::sscanf(reports[i].args.c_str(), "%lf %lf", &x, &y), 2);
            EXPECT_NEAR(y, 0.5, 0.01);
            // The slack allows for the text's six decimals; x may stand still but not run back.
            EXPECT_GE(x, previousX - 1e-6);
            EXPECT_LE(x, 1.0 + 1e-6);
            if (positions == 0) {
                EXPECT_NEAR(x, 0.5, 0.05);
            }
            previousX = x;
            ++positions;
        }
        // Guards the loop above, which would pass without checking anything if no position had
        // been reported.
        EXPECT_GE(positions, 5);
        EXPECT_GT(previousX, 0.9) << "the reports stop before the stroke nears the edge";

        simhaptics::shutdown();
        reports.clear();
    }
}

} // namespace
} // namespace palpix::test
