/*
 * Formats a double with six decimals into the caller's array and returns the length, which callers
 * need because no terminating zero is written.
 */
#include "outputs/NumberText.h"

#include <charconv>
#include <cstring>

namespace simhaptics {

namespace {

constexpr int kFixedDigits = 6; // of %.6f
constexpr char kNegativeZero[] = "-0.000000";

} // namespace

std::size_t formatFixed(double value, char (&text)[kFixedTextCapacity]) {
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kFixedDigits);
    std::size_t length = static_cast<std::size_t>(end.ptr - text);
    if (length == sizeof kNegativeZero - 1 && std::memcmp(text, kNegativeZero, length) == 0) {
        // Source and destination overlap, hence memmove; the length drops from 9 to 8.
        std::memmove(text, text + 1, --length);
    }
    return length;
}

} // namespace simhaptics
