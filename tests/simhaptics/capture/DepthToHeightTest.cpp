// A depth's height: the full unprojection gives the view z a float depth stands for, and
// the orthographic fast path gives the very same floats wherever it is taken.
#include "capture/DepthToHeight.h"
#include "ViewMatrices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace simhaptics {
namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Matrix4 inverseOf(const Matrix4 &m) {
    Matrix4 inverse{};
    EXPECT_TRUE(invert(m, &inverse));
    return inverse;
}

TEST(DepthToHeightTest, TheFirstClearedDepthIsTheLeastThatReadsAsGlClearsOne) {
    const GLuint first = firstClearedDepth();
    EXPECT_EQ(depthValue(first), 1.0f);
    EXPECT_LT(depthValue(first - 1), 1.0f);
    EXPECT_EQ(depthValue(kClearedDepthBits), 1.0f);
}

TEST(DepthToHeightTest, TheUnprojectionGivesTheViewZOfADepth) {
    // glOrtho(-1, 1, -1, 1, -1, 1): window depth 0 is view z +1 (nearest), 1 is z -1.
    const Matrix4 inverse = inverseOf(orthoMatrix(-1, 1, -1, 1, -1, 1));
    const Unprojection toZ = Unprojection(inverse, 400, 400, 0).atRow(123);
    const struct {
        float depth;
        double z;
    } cases[] = {{0.0f, 1.0}, {0.25f, 0.5}, {0.5f, 0.0}, {0.75f, -0.5}, {1.0f, -1.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_NEAR(toZ(17, c.depth), c.z, 1e-6);
    }
}

TEST(DepthToHeightTest, TheFastPathFitsOnlyAnOrthographicViewAlongTheDepth) {
    const struct {
        const char *name;
        Matrix4 viewProjection;
        bool fits;
    } cases[] = {
        {"the view cube", orthoMatrix(-1, 1, -1, 1, -1, 1), true},
        {"an off-centre, deep box", orthoMatrix(-3, 1, 0, 2, 0.5, 40), true},
        {"a frustum", frustumMatrix(-1, 1, -1, 1, 1, 10), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DepthOnly::fits(inverseOf(c.viewProjection)), c.fits);
    }
}

// Every depth of a sweep, at columns and rows across the viewport, in views whose
// heights cross zero (where the general way decides the sign) and views that never do.
TEST(DepthToHeightTest, TheFastPathGivesTheGeneralWaysFloatsToTheBit) {
    const struct {
        const char *name;
        Matrix4 viewProjection;
        int width, height, firstColumn;
    } cases[] = {
        {"the view cube", orthoMatrix(-1, 1, -1, 1, -1, 1), 400, 400, 0},
        {"a region of a wide viewport", orthoMatrix(-1.5, 1.5, -1, 1, -1, 1), 3000, 2000, 1234},
        {"a deep box off zero", orthoMatrix(-2, 2, -2, 2, 0.1, 100), 640, 480, 7},
        {"a shallow box around zero", orthoMatrix(-1, 1, -1, 1, -0.01, 0.03), 500, 500, 250},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix4 inverse = inverseOf(c.viewProjection);
        ASSERT_TRUE(DepthOnly::fits(inverse));
        const Unprojection general(inverse, c.width, c.height, c.firstColumn);
        const DepthOnly fast(inverse, c.width, c.height, c.firstColumn);
        for (const int row : {0, c.height / 3, c.height - 1}) {
            const Unprojection generalAt = general.atRow(row);
            const DepthOnly fastAt = fast.atRow(row);
            constexpr std::uint64_t kDepthStep = 0x00F0F0F1u; // some 270 depths, all bits astir
            for (std::uint64_t at = 0; at < firstClearedDepth(); at += kDepthStep) {
                const auto depth = static_cast<GLuint>(at);
                for (const int column : {0, 31, c.width - c.firstColumn - 1}) {
                    const float value = depthValue(depth);
                    ASSERT_EQ(bitsOf(fastAt(column, value)), bitsOf(generalAt(column, value)))
                        << "depth " << depth << ", row " << row << ", column " << column;
                }
            }
            // The depth of view z 0 exactly, where the sign of the zero is the general way's.
            const float zeroDepth = static_cast<float>((inverse[14] / -inverse[10] + 1) / 2);
            EXPECT_EQ(bitsOf(fastAt(5, zeroDepth)), bitsOf(generalAt(5, zeroDepth)));
        }
    }
}

} // namespace
} // namespace simhaptics
