// The servo-to-client event queue: order kept, touch and untouch never merged, a raised
// motion replacing only a raised motion not yet taken.
#include "shared/Exchange.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace simhaptics {
namespace {

enum class Source { Raised, Injected, Take };

struct Put {
    Source source;
    HLenum type; // unused for Take
    double x;    // tells the events apart
};

TEST(ExchangeTest, QueuesInOrderAndMergesOnlyRaisedMotionsNotYetTaken) {
    const struct {
        const char *name;
        std::vector<Put> puts;
        std::vector<double> taken; // x of each event taken, over every take and a last one
    } cases[] = {
        {"two raised motions: the latest",
         {{Source::Raised, HL_EVENT_MOTION, 1}, {Source::Raised, HL_EVENT_MOTION, 2}},
         {2}},
        {"touch and untouch split the motions and are kept",
         {{Source::Raised, HL_EVENT_TOUCH, 1},
          {Source::Raised, HL_EVENT_MOTION, 2},
          {Source::Raised, HL_EVENT_MOTION, 3},
          {Source::Raised, HL_EVENT_UNTOUCH, 4},
          {Source::Raised, HL_EVENT_UNTOUCH, 5},
          {Source::Raised, HL_EVENT_MOTION, 6}},
         {1, 3, 4, 5, 6}},
        {"injected motions stay apart",
         {{Source::Injected, HL_EVENT_MOTION, 1},
          {Source::Injected, HL_EVENT_MOTION, 2},
          {Source::Raised, HL_EVENT_MOTION, 3}},
         {1, 2, 3}},
        {"a motion taken is not replaced",
         {{Source::Raised, HL_EVENT_MOTION, 1},
          {Source::Take, 0, 0},
          {Source::Raised, HL_EVENT_MOTION, 2}},
         {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exchange exchange;
        std::vector<HapticEvent> batch;
        std::vector<double> taken;
        const auto take = [&] {
            exchange.takeEvents(&batch);
            for (const HapticEvent &event : batch) taken.push_back(event.device.stylus.x);
        };
        for (const Put &put : c.puts) {
            const HapticEvent event{put.type, 0, DeviceState{Vec3{put.x, 0, 0}, Vec3{}, Vec3{}}};
            if (put.source == Source::Raised) exchange.queueRaised(event);
            if (put.source == Source::Injected) exchange.queueInjected(event);
            if (put.source == Source::Take) take();
        }
        take();
        EXPECT_EQ(taken, c.taken);
    }
}

// The servo never drops a set of surfaces, which might free it on the servo thread: the
// one it gives up for a newer one, or one it never took, goes back to the client.
TEST(ExchangeTest, SurfacesTheServoNoLongerReadsGoBackToTheClient) {
    Exchange exchange;
    WorkspaceMapping mapping;
    std::shared_ptr<const SurfaceSet> servoHolds = std::make_shared<SurfaceSet>();
    const std::shared_ptr<const SurfaceSet> first = servoHolds;
    std::shared_ptr<const SurfaceSet> second = std::make_shared<SurfaceSet>();
    const std::shared_ptr<const SurfaceSet> third = std::make_shared<SurfaceSet>();
    const std::shared_ptr<const SurfaceSet> fourth = std::make_shared<SurfaceSet>();

    EXPECT_EQ(exchange.publishSurfaces(second), nullptr) << "nothing given up yet";
    exchange.takeNews(&servoHolds, &mapping);
    EXPECT_EQ(servoHolds, second);
    EXPECT_EQ(exchange.takeUnusedSurfaces(), first) << "the one the servo read before";
    EXPECT_EQ(exchange.takeUnusedSurfaces(), nullptr);

    EXPECT_EQ(exchange.publishSurfaces(third), nullptr);
    EXPECT_EQ(exchange.publishSurfaces(fourth), third) << "published and never taken";

    const std::weak_ptr<const SurfaceSet> onlyTheServos = second;
    second.reset();
    exchange.takeNews(&servoHolds, &mapping);
    EXPECT_EQ(servoHolds, fourth);
    EXPECT_FALSE(onlyTheServos.expired()) << "given up, not freed";
    EXPECT_EQ(exchange.publishSurfaces(std::make_shared<SurfaceSet>()), onlyTheServos.lock());
}

} // namespace
} // namespace simhaptics
