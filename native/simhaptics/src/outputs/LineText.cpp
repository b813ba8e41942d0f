/*
 * Appends text and numbers to a caller's fixed buffer. Numbers are first formatted by
 * std::to_chars into a local array, then passed to text, the one place that enforces the capacity
 * and advances `*used`. A number that does not fit is therefore cut like any word.
 */
#include "outputs/LineText.h"

#include <charconv>
#include <cstring>

namespace simhaptics {

namespace {

constexpr int kFixedDigits = 6;   // of %.6f
constexpr int kGeneralDigits = 6; // of %g
constexpr char kNegativeZero[] = "-0.000000";

} // namespace

void LineAppend::text(std::string_view text) const {
    // `*used` must stay below capacity or this wraps. With capacity 512 and 508 used, 3 bytes
    // remain: a five-byte word loses two, and the zero lands at 511.
    const std::size_t room = capacity - 1 - *used;
    const std::size_t length = text.size() < room ? text.size() : room;
    std::memcpy(line + *used, text.data(), length);
    *used += length;
    line[*used] = '\0';
}

void LineAppend::whole(long long value) const {
    char number[kNumberTextCapacity];
    const auto end = std::to_chars(number, number + sizeof number, value);
    text({number, static_cast<std::size_t>(end.ptr - number)});
}

// A separate overload, since values above the long long maximum would not survive the signed one.
void LineAppend::whole(unsigned long long value) const {
    char number[kNumberTextCapacity];
    const auto end = std::to_chars(number, number + sizeof number, value);
    text({number, static_cast<std::size_t>(end.ptr - number)});
}

void LineAppend::fixed(double value) const {
    char number[kNumberTextCapacity];
    const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed,
                                   kFixedDigits);
    std::string_view written(number, static_cast<std::size_t>(end.ptr - number));
    // A value such as -0.0000001 rounds to "-0.000000"; moving the view past the sign leaves
    // "0.000000".
    if (written == kNegativeZero) written.remove_prefix(1);
    text(written);
}

// Six significant digits: 1234567 gives "1.23457e+06".
void LineAppend::general(double value) const {
    char number[kNumberTextCapacity];
    const auto end = std::to_chars(number, number + sizeof number, value,
                                   std::chars_format::general, kGeneralDigits);
    text({number, static_cast<std::size_t>(end.ptr - number)});
}

} // namespace simhaptics
