#include "bridge/ModifiedUtf8.h"

#include <cstring>

namespace {

constexpr unsigned char kTwoByteLeadMask = 0xE0; // 110xxxxx
constexpr unsigned char kTwoByteLead = 0xC0;
constexpr unsigned char kThreeByteLeadMask = 0xF0; // 1110xxxx
constexpr unsigned char kThreeByteLead = 0xE0;
// The VM writes each half of a surrogate pair as its own three-byte sequence:
// ED A0..AF xx for the high half, ED B0..BF xx for the low half.
constexpr unsigned char kSurrogateLead = 0xED;
constexpr unsigned char kSurrogateHalfMask = 0xF0;
constexpr unsigned char kHighSurrogateSecond = 0xA0;
constexpr unsigned char kLowSurrogateSecond = 0xB0;
constexpr std::size_t kSequenceSize = 3;             // [bytes] one surrogate half
constexpr std::size_t kPairSize = 2 * kSequenceSize; // [bytes] a whole pair

bool isSurrogateHalf(const unsigned char *bytes, unsigned char half) {
    return bytes[0] == kSurrogateLead && (bytes[1] & kSurrogateHalfMask) == half;
}

// Bytes of the character that starts at `at`. A byte that starts no sequence of
// modified UTF-8 is taken as a character of its own, so that any input ends.
std::size_t characterSize(const unsigned char *text, std::size_t at, std::size_t length) {
    const unsigned char lead = text[at];
    if ((lead & kTwoByteLeadMask) == kTwoByteLead) return 2;
    if ((lead & kThreeByteLeadMask) != kThreeByteLead) return 1;
    const std::size_t rest = length - at;
    if (rest >= kPairSize && isSurrogateHalf(text + at, kHighSurrogateSecond) &&
        isSurrogateHalf(text + at + kSequenceSize, kLowSurrogateSecond)) {
        return kPairSize;
    }
    return kSequenceSize;
}

constexpr std::uint16_t kLastOneByteUnit = 0x7F;
constexpr std::uint16_t kLastTwoByteUnit = 0x7FF;

} // namespace

std::size_t modifiedUtf8Size(const std::uint16_t *units, std::size_t count) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t unit = units[i];
        bytes += unit != 0 && unit <= kLastOneByteUnit ? 1 : unit <= kLastTwoByteUnit ? 2 : 3;
    }
    return bytes;
}

std::size_t copyModifiedUtf8(char *destination, std::size_t capacity, const char *text,
                             std::size_t length) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const std::size_t room = capacity - 1; // [bytes] the NUL takes the last one
    std::size_t kept = 0;
    while (kept < length) {
        const std::size_t size = characterSize(bytes, kept, length);
        if (kept + size > room || kept + size > length) break;
        kept += size;
    }
    std::memcpy(destination, text, kept);
    destination[kept] = '\0';
    return kept;
}
