// The release calls end a session without ending the process: the servo thread is
// joined, and the next hdInitDevice opens the device as the first one did, with its
// settings read again; many sessions leave no thread, file or heap behind. Misused, each
// call says so and changes nothing.
#include "DeviceTest.h"
#include "TestWindow.h"
#include "servo/ServoSchedule.h"

#include <gmock/gmock.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace simhaptics::test {
namespace {

using ::testing::ElementsAre;

constexpr int kCycles = 20;
constexpr auto kTouchDeadline = std::chrono::seconds(8);
// [bytes] what the heap in use may differ by between two cycles' ends: the renderer's
// own caches; a session left behind holds at least its height maps, 160 kB here.
constexpr std::size_t kHeapSlack = 32 * 1024;

std::size_t entriesIn(const char *folder) {
    std::size_t count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

std::size_t threads() { return entriesIn("/proc/self/task"); }

// The threads named as the servo thread: the renderer may start threads of its own at any
// frame, so the servo's are told apart by name.
std::size_t servoThreads() {
    std::size_t count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == kServoThreadName) ++count;
    }
    return count;
}

// A joined thread's task is reaped by the kernel a moment after the join returns, so it may
// still be listed then: the servo threads once that moment has passed, at most kReapLimit.
constexpr auto kReapLimit = std::chrono::seconds(1);
std::size_t servoThreadsOnceReaped() {
    const auto giveUp = std::chrono::steady_clock::now() + kReapLimit;
    std::size_t count = servoThreads();
    while (count > 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = servoThreads();
    }
    return count;
}
std::size_t openFiles() { return entriesIn("/proc/self/fd"); }
std::size_t heapInUse() { return mallinfo2().uordblks; }

// [ms, view units] for the real-time clock: down onto the sphere and up again, ten
// times a second, so that each session touches soon after its first frame.
std::string quickStrokes() {
    std::string path = "0 0 0 0.9\n";
    for (int start = 0; start < 8000; start += 100) {
        path += std::to_string(start + 30) + " 0 0 0.9\n";
        path += std::to_string(start + 60) + " 0 0 0.3\n";
        path += std::to_string(start + 80) + " 0 0 0.3\n";
    }
    return path;
}

class ReleaseTest : public DeviceTest {
protected:
    void TearDown() override {
        for (const char *name : {"PALPIX_SIM_DEVICE", "PALPIX_SIM_CLOCK", "PALPIX_SIM_PATH",
                                 "PALPIX_SIM_TRACE", "PALPIX_SIM_RECORD"})
            unsetenv(name);
        DeviceTest::TearDown();
    }

    bool touchHeard() const {
        for (const Delivered &d : delivered)
            if (d.event == HL_EVENT_TOUCH) return true;
        return false;
    }

    // The lines of `journal` from the `n`th hdInitDevice (from 0) up to and including the
    // hdDisableDevice after it.
    static std::vector<std::string> session(const std::vector<std::string> &journal, int n) {
        auto begin = journal.begin();
        for (int found = -1; begin != journal.end(); ++begin)
            if (begin->rfind("hdInitDevice ", 0) == 0 && ++found == n) break;
        auto end = std::find_if(begin, journal.end(), [](const std::string &line) {
            return line.rfind("hdDisableDevice ", 0) == 0;
        });
        return std::vector<std::string>(begin, end == journal.end() ? end : end + 1);
    }
};

TEST_F(ReleaseTest, TwentySessionsInOneProcessLeaveNoThreadFileOrHeapBehind) {
    Settings settings; // the real-time clock: a servo thread each session
    settings.pathFile = writeFile("strokes.path", quickStrokes());
    settings.traceFile = pathInTemp("journal");
    settings.recordFile = pathInTemp("record.csv");
    std::size_t threadsBetween = 0, filesBetween = 0, heapBetween = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("session " + std::to_string(cycle + 1));
        const std::size_t threadsBeforeOpen = threads();
        ASSERT_TRUE(open(settings));
        // Counted, not named: the servo thread names itself once it runs.
        EXPECT_EQ(threads(), threadsBeforeOpen + 1) << "a servo thread of its own";
        delivered.clear();
        const auto start = std::chrono::steady_clock::now();
        while (!touchHeard() && std::chrono::steady_clock::now() - start < kTouchDeadline)
            frame(drawSphere);
        ASSERT_TRUE(touchHeard()) << "no touch within " << kTouchDeadline.count() << " s";
        ASSERT_TRUE(close());

        EXPECT_EQ(servoThreadsOnceReaped(), 0U) << "the servo thread is joined";
        // The journal stays open from the first session on; the recording is closed.
        if (cycle == 0) filesBetween = openFiles();
        EXPECT_EQ(openFiles(), filesBetween);
        // From the second on: the first fills the renderer's and the C library's caches.
        if (cycle == 1) {
            threadsBetween = threads();
            heapBetween = heapInUse();
        }
        if (cycle > 1) {
            EXPECT_EQ(threads(), threadsBetween) << "no thread left behind";
            EXPECT_LE(heapInUse(), heapBetween + kHeapSlack);
        }
    }
    const std::vector<std::string> journal = linesOf(readFile(settings.traceFile));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "hdInitDevice HD_DEFAULT_DEVICE = 1"),
              kCycles)
        << "each session opens the device as the first one did";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "hdDisableDevice 1"), kCycles);
}

// Under the frame clock a session that ends pressed on the sphere, with events raised
// and not yet delivered, leaves nothing to the next: the same program then writes the
// same journal lines and the same recording.
TEST_F(ReleaseTest, TheNextOpenStartsAfreshWithItsSettingsReadAgain) {
    const std::string journalFile = pathInTemp("journal");
    const std::string recordFile = pathInTemp("record.csv");
    setenv("PALPIX_SIM_CLOCK", "frame:10", 1);
    setenv("PALPIX_SIM_PATH",
           writeFile("press.path", "0 0 0 0.9\n200 0 0 0.3\n500 0.3 0 0.3\n").c_str(), 1);
    setenv("PALPIX_SIM_TRACE", journalFile.c_str(), 1);
    setenv("PALPIX_SIM_RECORD", recordFile.c_str(), 1);
    constexpr int kFrames = 40; // 400 ms: pressed and moving when the session ends
    const auto run = [this] {
        frames = 0;
        EXPECT_TRUE(openFromEnvironment());
        EXPECT_EQ(shape, 1u);
        SurfaceInfo info;
        EXPECT_FALSE(lastSurface(shape, &info)) << "no surface from before";
        for (int i = 0; i < kFrames; ++i) frame(drawSphere);
        hlBeginFrame(); // steps run, events are raised and never checked
        hlEndFrame();
        EXPECT_TRUE(close());
    };
    run();
    const std::string firstRecording = readFile(recordFile);
    const std::vector<Delivered> firstDelivered = delivered;
    delivered.clear();
    run();
    EXPECT_EQ(readFile(recordFile), firstRecording) << "the recording holds its session";
    EXPECT_EQ(linesOf(firstRecording).size(), 2u + (kFrames + 1) * 10)
        << "a header, every step and the end line, written out at the close";
    EXPECT_EQ(linesOf(firstRecording).back(), "# end: the recording is whole");
    ASSERT_EQ(delivered.size(), firstDelivered.size());
    for (std::size_t i = 0; i < delivered.size(); ++i) {
        EXPECT_EQ(delivered[i].event, firstDelivered[i].event) << i;
        EXPECT_EQ(delivered[i].frame, firstDelivered[i].frame) << i;
    }
    EXPECT_FALSE(contactCalls().empty()) << "the sphere was touched";

    // Read again: a device gone from the desk fails to open, and opens once it is back.
    setenv("PALPIX_SIM_DEVICE", "absent", 1);
    EXPECT_EQ(hdInitDevice(HD_DEFAULT_DEVICE), HD_INVALID_HANDLE);
    EXPECT_EQ(hdGetError().errorCode, HD_DEVICE_NOT_FOUND);
    unsetenv("PALPIX_SIM_DEVICE");
    run();

    const std::vector<std::string> journal = linesOf(readFile(journalFile));
    const std::vector<std::string> first = session(journal, 0);
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(session(journal, 1), first) << "the journal carries on, the same again";
    EXPECT_EQ(session(journal, 3), first);
    EXPECT_THAT(std::vector<std::string>(first.end() - 3, first.end()),
                ElementsAre("hlMakeCurrent 0", "hlDeleteContext 1", "hdDisableDevice 1"));
}

int callsAfterTheEnd = 0;

TEST_F(ReleaseTest, ACallbackMayEndTheSessionAndTheNextOneOpens) {
    ASSERT_TRUE(open(onPath("0 0 0 0.9\n", 1)));
    struct Handles {
        HHD device;
        HHLRC context;
    } handles{openedDevice, madeContext};
    hlAddEventCallback(
        HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD,
        [](HLenum, HLuint, HLenum, HLcache *, void *given) {
            const Handles &h = *static_cast<const Handles *>(given);
            hlDeleteContext(h.context);
            hdDisableDevice(h.device);
        },
        &handles);
    hlAddEventCallback(
        HL_EVENT_TOUCH, HL_OBJECT_ANY, HL_CLIENT_THREAD,
        [](HLenum, HLuint, HLenum, HLcache *, void *) { ++callsAfterTheEnd; }, nullptr);
    const HLdouble position[3] = {0, 0, 0.5};
    simhaptics::queueEvent(HL_EVENT_TOUCH, shape, position);
    simhaptics::queueEvent(HL_EVENT_TOUCH, shape, position);
    hlCheckEvents();
    EXPECT_EQ(hdGetError().errorCode, HD_SUCCESS);
    EXPECT_EQ(callsAfterTheEnd, 0) << "no callback of the ended session is called";

    delivered.clear();
    ASSERT_TRUE(open(onPath("0 0 0 0.9\n100 0 0 0.3\n", 10)));
    for (int i = 0; i < 20; ++i) frame(drawSphere);
    EXPECT_FALSE(contactCalls().empty()) << "the next session is felt";
    EXPECT_EQ(callsAfterTheEnd, 0);
}

// Exit may come on another thread while the client thread ends and opens sessions: the
// exit handler and the session's end take turns, and the process ends with the status
// given, silently.
TEST_F(ReleaseTest, ExitOnAnotherThreadWhileSessionsEndAndBegin) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Settings settings; // the real-time clock: a servo thread to stop
            settings.pathFile = writeFile("strokes.path", quickStrokes());
            settings.recordFile = pathInTemp("record.csv");
            std::thread exiting([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                std::exit(3);
            });
            exiting.detach();
            for (;;) {
                if (!open(settings) || !close()) std::_Exit(EXIT_FAILURE);
            }
        },
        ::testing::ExitedWithCode(3), "^$");
}

// What a misuse is given to work on.
struct Opened {
    HHD device;
    HHLRC context;
    HLuint shape;
};

TEST_F(ReleaseTest, MisusedTheyChangeNothingAndSaySo) {
    constexpr char kNoContext[] =
        "palpix-sim: hlDeleteContext: no such context (never made, or deleted already)\n";
    constexpr char kNoShapes[] = "palpix-sim: hlDeleteShapes: not all of them are shapes in use "
                                 "(never generated, or deleted already)\n";
    const struct {
        const char *name;
        void (*misuse)(const Opened &opened);
        HDerror error; // from hdGetError afterwards
        const char *stderrText;
        const char *journal; // the misused call's line
    } cases[] = {
        {"disable the invalid handle", [](const Opened &) { hdDisableDevice(HD_INVALID_HANDLE); },
         HD_DEVICE_NOT_OPEN, "", "hdDisableDevice HD_INVALID_HANDLE"},
        {"disable a device never opened", [](const Opened &) { hdDisableDevice(7); },
         HD_DEVICE_NOT_OPEN, "", "hdDisableDevice 7"},
        {"disable while a context is made on it",
         [](const Opened &o) { hdDisableDevice(o.device); }, HD_DEVICE_IN_USE, "",
         "hdDisableDevice 1"},
        {"delete no context", [](const Opened &) { hlDeleteContext(nullptr); }, HD_SUCCESS,
         kNoContext, "hlDeleteContext 0"},
        {"delete a context twice",
         [](const Opened &o) {
             HHLRC other = hlCreateContext(o.device);
             hlDeleteContext(other);
             hlDeleteContext(other);
         },
         HD_SUCCESS, kNoContext, "hlDeleteContext invalid"},
        {"make a deleted context current",
         [](const Opened &o) {
             HHLRC other = hlCreateContext(o.device);
             hlDeleteContext(other);
             hlMakeCurrent(other);
         },
         HD_SUCCESS,
         "palpix-sim: hlMakeCurrent: no such context (never made, or deleted already)\n",
         "hlMakeCurrent invalid"},
        {"delete shapes never generated", [](const Opened &o) { hlDeleteShapes(o.shape + 1, 1); },
         HD_SUCCESS, kNoShapes, "hlDeleteShapes 2 1"},
        {"delete a range that runs past the generated",
         [](const Opened &o) { hlDeleteShapes(o.shape, 2); }, HD_SUCCESS, kNoShapes,
         "hlDeleteShapes 1 2"},
        {"delete a shape twice",
         [](const Opened &) {
             const HLuint first = hlGenShapes(3);
             hlDeleteShapes(first + 1, 1);
             hlDeleteShapes(first, 3);
         },
         HD_SUCCESS, kNoShapes, "hlDeleteShapes 2 3"},
        {"delete no shapes", [](const Opened &o) { hlDeleteShapes(o.shape, 0); }, HD_SUCCESS,
         "palpix-sim: hlDeleteShapes: the range must be at least 1\n", "hlDeleteShapes 1 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings = onPath("0 0 0 0.9\n100 0 0 0.3\n", 5);
        settings.traceFile = pathInTemp("journal");
        ASSERT_TRUE(open(settings));
        ::testing::internal::CaptureStderr();
        c.misuse(Opened{openedDevice, madeContext, shape});
        const HDErrorInfo error = hdGetError();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderrText);
        EXPECT_EQ(error.errorCode, c.error);
        const std::vector<std::string> journal = linesOf(readFile(settings.traceFile));
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[journal.size() - 2], c.journal);

        // Nothing was released: the shape is still felt, the session ends as it should.
        for (int i = 0; i < 30; ++i) frame(drawSphere);
        EXPECT_FALSE(contactCalls().empty()) << "still felt";
        hlDeleteShapes(shape, 1);
        EXPECT_TRUE(close());
        endCase();
    }
}

// The ids from the last run that meet are one run, and a run given back in parts is
// gone as a whole.
TEST_F(ReleaseTest, ShapesGivenBackInAnyPartsAreGoneOnce) {
    ASSERT_TRUE(open(onPath("0 0 0 0.9\n", 1)));
    const HLuint more = hlGenShapes(4); // 2 to 5, with the fixture's 1: one run
    ::testing::internal::CaptureStderr();
    hlDeleteShapes(more + 1, 2); // 3, 4
    hlDeleteShapes(1, 2);        // 1, 2
    hlDeleteShapes(5, 1);
    const std::string fine = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    for (HLuint id = 1; id <= 5; ++id) hlDeleteShapes(id, 1);
    const std::string refused = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fine, "");
    EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 5);
    EXPECT_EQ(hlGenShapes(1), 6u) << "not handed out again within the session";
}

} // namespace
} // namespace simhaptics::test
