// The bounded copy that keeps a host's text inside a Message field.
#include "bridge/ModifiedUtf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Neither NUL nor a byte of any row's text, so an untouched byte can be told from a written one.
constexpr char kGuard = '\x5A';
constexpr std::size_t kCapacity = 8; // [bytes] room for 7 bytes of text and the NUL

// Modified UTF-8 of single characters, as the VM writes them.
const std::string twoByte = "\xC3\xA9";              // U+00E9
const std::string threeByte = "\xE2\x82\xAC";        // U+20AC
// The halves are D83D and DE00, and each takes the three-byte form.
const std::string pair = "\xED\xA0\xBD\xED\xB8\x80"; // U+1F600 as two halves
// Two bytes, so that a text holds no zero byte before its end.
const std::string nul = "\xC0\x80";                  // U+0000
const std::string loneHigh = "\xED\xA0\xBD";         // a high half without its low one
const std::string loneLow = "\xED\xB8\x80";          // a low half without its high one

struct CopyCase {
    const char *name;
    std::string text;
    std::size_t kept; // [bytes] of text expected before the NUL
};

void PrintTo(const CopyCase &c, std::ostream *os) { *os << c.name; }

class CopyModifiedUtf8 : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyModifiedUtf8, KeepsWholeCharactersThatFitAndEndsWithNul) {
    const CopyCase &c = GetParam();
    // One byte more than the capacity passed on, to catch a write just past it.
    char out[kCapacity + 1];
    std::memset(out, kGuard, sizeof out);
    const std::size_t written = copyModifiedUtf8(out, kCapacity, c.text.data(), c.text.size());
    EXPECT_EQ(written, c.kept);
    EXPECT_EQ(std::string(out, written), c.text.substr(0, c.kept));
    EXPECT_EQ(out[written], '\0');
    EXPECT_EQ(out[kCapacity], kGuard) << "wrote past the capacity";
    // The bytes between the NUL and the end of the capacity must stay as they were: the copy does
    // not pad.
    for (std::size_t i = written + 1; i < kCapacity; ++i) EXPECT_EQ(out[i], kGuard) << i;
}

// Seven bytes of text fit. In "ab" and a pair, the high half alone would end at byte 5, but the
// whole needs 8, so only 2 bytes stay. Two lone low halves are separate characters: the first ends
// at 5 and the second would need 8. The cut sequence has room enough at 4 bytes, yet it is dropped
// because its third byte is missing.
INSTANTIATE_TEST_SUITE_P(
    Texts, CopyModifiedUtf8,
    ::testing::Values(
        CopyCase{"empty", "", 0}, CopyCase{"asciiBelowLimit", "abc", 3},
        CopyCase{"asciiAtLimit", "abcdefg", 7}, CopyCase{"asciiOverLimit", "abcdefgh", 7},
        CopyCase{"asciiFarOver", std::string(100, 'x'), 7},
        CopyCase{"twoByteFits", "abcde" + twoByte, 7},
        CopyCase{"twoByteNotSplit", "abcdef" + twoByte, 6},
        CopyCase{"threeByteFits", "abcd" + threeByte, 7},
        CopyCase{"threeByteNotSplitAfterOne", "abcde" + threeByte, 5},
        CopyCase{"threeByteNotSplitAfterTwo", "abcdef" + threeByte, 6},
        CopyCase{"pairFits", "a" + pair, 7}, CopyCase{"pairNotSplitBetweenHalves", "ab" + pair, 2},
        CopyCase{"pairAlone", pair + "x", 7}, CopyCase{"nulAsTwoBytes", nul + nul + nul + "a", 7},
        CopyCase{"nulNotSplit", "abcdef" + nul, 6},
        CopyCase{"loneHighHalfIsOneCharacter", "abcd" + loneHigh + "z", 7},
        CopyCase{"loneLowHalfIsOneCharacter", "ab" + loneLow + loneLow, 5},
        CopyCase{"sequenceCutByInputEnd", "ab" + threeByte.substr(0, 2), 2}),
    [](const ::testing::TestParamInfo<CopyCase> &row) { return row.param.name; });

// The smallest capacity used here: no text fits, but the NUL is still written and the byte behind
// it left alone.
TEST(CopyModifiedUtf8Capacity, OneByteHoldsOnlyTheNul) {
    char out[2] = {kGuard, kGuard};
    EXPECT_EQ(copyModifiedUtf8(out, 1, "abc", 3), 0u);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], kGuard);
}

} // namespace

TEST(ModifiedUtf8Size, CountsOneTwoOrThreeBytesAUnit) {
    // The rows stand on both sides of each change of length: 7F and 80, 7FF and 800. U+0000 is the
    // exception below 80 with its two bytes, and the pair counts as two units of three.
    const struct {
        std::u16string units;
        std::size_t bytes;
    } rows[] = {{u"", 0},
                {u"a", 1},
                {std::u16string(1, u'\0'), 2},
                {u"\u007F", 1},
                {u"\u0080", 2},
                {u"\u07FF", 2},
                {u"\u0800", 3},
                {u"\uFFFF", 3},
                {u"\U0001F600", 6},
                {u"a\u00E9\u20AC", 6}};
    for (const auto &row : rows) {
        // The function takes 16-bit integers, and char16_t has the same size and values, so only
        // the pointer type changes.
        const auto *units = reinterpret_cast<const std::uint16_t *>(row.units.data());
        EXPECT_EQ(modifiedUtf8Size(units, row.units.size()), row.bytes)
            << row.units.size() << " units";
    }
}
