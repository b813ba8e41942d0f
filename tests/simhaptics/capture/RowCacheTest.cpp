// The row cache: a row's covered span, a row kept where its depths are those the last
// surface was made from and made again where they are not, the few shapes kept, and
// whether two surfaces hold the same heights where both hold any.
#include "capture/RowCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace simhaptics {
namespace {

constexpr int kWidth = 40; // [px] of the rows below: two whole blocks of 16 and a part

// The view z of a depth, a plain map from the window's depth: what makeRow calls.
struct Halved {
    float operator()(int /*column*/, float depth) const { return 1.0f - 2.0f * depth; }
};

// A row cleared but for `drawn` columns, which hold `depth`.
std::vector<GLuint> rowWith(std::initializer_list<int> drawn, GLuint depth = 0x40000000u) {
    std::vector<GLuint> row(kWidth, kClearedDepthBits);
    for (const int column : drawn) row[column] = depth;
    return row;
}

TEST(RowCacheTest, TheCoveredSpanRunsFromTheFirstDrawnPixelToTheLast) {
    const GLuint cleared = firstClearedDepth();
    const struct {
        const char *name;
        std::vector<GLuint> row;
        Span span;
    } cases[] = {
        {"nothing drawn", rowWith({}), {0, 0}},
        {"the first pixel", rowWith({0}), {0, 1}},
        {"the last pixel, past the last whole block", rowWith({kWidth - 1}), {kWidth - 1, kWidth}},
        {"either side of a block's edge", rowWith({15, 16}), {15, 17}},
        {"far apart", rowWith({3, 33}), {3, 34}},
        {"a depth just in front of glClear's", rowWith({20}, cleared - 1), {20, 21}},
        {"one that reads as glClear's", rowWith({20}, cleared), {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Span span = coveredSpan(c.row.data(), kWidth);
        EXPECT_EQ(span.first, c.span.first);
        EXPECT_EQ(span.last, c.span.last);
    }
}

// One row of a shape's surface, with the cache's row beside it, as a capture keeps them.
struct Row {
    std::vector<float> heights = std::vector<float>(kWidth, 123.0f); // not yet written
    std::vector<GLuint> sourceDepths = std::vector<GLuint>(kWidth, 0);
    Span span;
    DepthSurface::Extent extent;
    std::vector<GLuint> cleared = std::vector<GLuint>(kWidth, kClearedDepthBits);

    bool make(const std::vector<GLuint> &depths, bool known, bool inPlace, const float *before) {
        const RowPlan plan{kWidth, known, inPlace, cleared.data()};
        return makeRow(plan, depths.data(), Halved{}, heights.data(), before, sourceDepths.data(),
                       &span, &extent);
    }
};

TEST(RowCacheTest, ARowIsMadeFromItsDepthsWithItsSpanAndExtent) {
    Row row;
    EXPECT_TRUE(row.make(rowWith({5, 6}, 0x40000000u), false, false, nullptr));
    const float height = Halved{}(0, depthValue(0x40000000u));
    for (int column = 0; column < kWidth; ++column) {
        SCOPED_TRACE(column);
        if (column == 5 || column == 6) {
            EXPECT_EQ(row.heights[column], height);
        } else {
            EXPECT_TRUE(std::isnan(row.heights[column]));
        }
    }
    EXPECT_EQ(row.span.first, 5);
    EXPECT_EQ(row.span.last, 7);
    EXPECT_EQ(row.extent.covered, 2u);
    EXPECT_EQ(row.extent.lowest, height);
    EXPECT_EQ(row.extent.highest, height);
    EXPECT_EQ(row.sourceDepths[5], 0x40000000u);
}

// The second make of a row, after a first from `first`: what it says changed and what the
// heights then hold, kept in place or written from the last surface's row.
TEST(RowCacheTest, ARowKeepsItsHeightsWhereItsDepthsStayedAndIsMadeAgainWhereNot) {
    const std::vector<GLuint> first = rowWith({10, 11, 12});
    const struct {
        const char *name;
        std::vector<GLuint> second;
        bool known;
        bool inPlace;
        bool changed;
        Span span;
    } cases[] = {
        {"the same depths, in place", first, true, true, false, {10, 13}},
        {"the same depths, from the last surface's row", first, true, false, false, {10, 13}},
        {"the same depths, the cache not known for it", first, false, false, false, {10, 13}},
        {"a depth inside the span changed",
         rowWith({10, 11, 12}, 0x50000000u),
         true,
         true,
         true,
         {10, 13}},
        {"one more drawn outside it", rowWith({10, 11, 12, 30}), true, true, true, {10, 31}},
        {"nothing drawn now", rowWith({}), true, true, true, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Row last;
        ASSERT_TRUE(last.make(first, false, false, nullptr));
        Row row = last; // the cache's row and the height map as the first make left them
        if (!c.inPlace) row.heights.assign(kWidth, 123.0f);
        const float *before = c.inPlace ? row.heights.data() : last.heights.data();
        EXPECT_EQ(row.make(c.second, c.known, c.inPlace, before), c.changed);
        Row fresh;
        fresh.make(c.second, false, false, nullptr);
        for (int column = 0; column < kWidth; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(std::isnan(row.heights[column]), std::isnan(fresh.heights[column]));
            if (!std::isnan(fresh.heights[column])) {
                EXPECT_EQ(row.heights[column], fresh.heights[column]);
            }
        }
        EXPECT_EQ(row.span.first, c.span.first);
        EXPECT_EQ(row.span.last, c.span.last);
    }
}

TEST(RowCacheTest, TheShapeCapturedLongestAgoMakesRoomAndDescribesNoSurfaceThen) {
    RowCache cache;
    const auto kept = static_cast<HLuint>(RowCache::kMostSources);
    for (HLuint shape = 1; shape <= kept; ++shape) cache.sourceOf(shape).revision = shape;
    cache.sourceOf(1); // shape 1 is captured again: 2 is now the oldest
    RowSource &newcomer = cache.sourceOf(kept + 1);
    EXPECT_EQ(newcomer.shape, kept + 1);
    EXPECT_EQ(newcomer.revision, 0u);
    EXPECT_EQ(cache.sourceOf(1).revision, 1u) << "kept";
    EXPECT_EQ(cache.keptBytes(2), 0u) << "made room";
    EXPECT_EQ(cache.sourceOf(2).revision, 0u) << "back, describing no surface";
}

TEST(RowCacheTest, TwoSurfacesAreTheSameWhereBothHoldHeights) {
    using Region = DepthSurface::Region;
    const Region old{10, 10, 4, 4};
    std::vector<float> oldHeights(old.pixels());
    for (std::size_t i = 0; i < oldHeights.size(); ++i) oldHeights[i] = static_cast<float>(i);
    const DepthSurface before(1, 100, 100, DepthSurface::ViewToGrid{}, old, oldHeights, {});
    // Region 12..16 x 12..16 holds old's 12..14 x 12..14 in its lower left 2 x 2.
    const Region moved{12, 12, 4, 4};
    const auto heightsOf = [&](float inOverlap, float elsewhere) {
        std::vector<float> heights(moved.pixels(), elsewhere);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                heights[static_cast<std::size_t>(row) * 4 + column] =
                    oldHeights[static_cast<std::size_t>(row + 2) * 4 + column + 2] + inOverlap;
        return heights;
    };
    const struct {
        const char *name;
        Region region;
        std::vector<float> heights;
        bool same;
    } cases[] = {
        {"the same where both hold, other heights elsewhere", moved, heightsOf(0, 99), true},
        {"a height in the overlap differs", moved, heightsOf(0.5f, 99), false},
        {"regions apart", {50, 50, 4, 4}, std::vector<float>(16, 0), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameWhereBothHold(before, c.region, c.heights.data()), c.same);
    }
}

} // namespace
} // namespace simhaptics
