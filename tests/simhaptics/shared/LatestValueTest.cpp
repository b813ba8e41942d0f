// The lock-free hand-off of the newest value: while one thread publishes as fast as it
// can, the other reads whole values only, never an older one after a newer, and at the
// end the last one published.
#include "shared/LatestValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace simhaptics {
namespace {

constexpr long kPublished = 1000000;
constexpr auto kHangGuard = std::chrono::seconds(5);

struct Pair { // whole when `negated` is -`count`
    long count = 0;
    long negated = 0;
};

TEST(LatestValueTest, TheReaderSeesWholeValuesNewestLastWhileTheWriterRuns) {
    LatestValue<Pair> latest;
    std::thread writer([&latest] {
        for (long i = 1; i <= kPublished; ++i) latest.publish(Pair{i, -i});
    });
    long torn = 0;
    long backwards = 0;
    long seen = 0;
    Pair value;
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (seen < kPublished && std::chrono::steady_clock::now() < end) {
        if (!latest.take(&value)) continue;
        torn += value.negated != -value.count;
        backwards += value.count <= seen;
        seen = value.count;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(seen, kPublished) << "the last one published was read";
    EXPECT_FALSE(latest.take(&value)) << "nothing new after the last";
    EXPECT_EQ(latest.latest().count, kPublished);
}

} // namespace
} // namespace simhaptics
