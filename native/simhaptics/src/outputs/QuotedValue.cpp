/*
 * Makes a value fit for one message line: quotedValue first cuts a long value down to its two
 * ends, then appendEscaped writes control bytes as visible escapes.
 */
#include "outputs/QuotedValue.h"

namespace simhaptics {

namespace {

constexpr std::size_t kShownHead = 100; // [bytes] of a long value's start
constexpr std::size_t kShownTail = 80;  // [bytes] of its end

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

void appendEscaped(std::string_view text, std::string *shown) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would compare as below 0x20 and be
        // escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            *shown += "\\n";
        } else if (c == '\t') {
            *shown += "\\t";
        } else if (c == '\r') {
            *shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            *shown += "\\x";
            *shown += kHex[byte >> 4];
            *shown += kHex[byte & 0xF];
        } else {
            *shown += c;
        }
    }
}

} // namespace

std::string quotedValue(std::string_view value) {
    std::string shown;
    if (value.size() <= kMostShownValue) {
        appendEscaped(value, &shown);
        return shown;
    }
    // value[head] is the first byte dropped: with a character in bytes 99 to 101, byte 100 is a
    // continuation, so head becomes 99 and the character goes whole.
    std::size_t head = kShownHead;
    while (head > 0 && isContinuation(value[head])) --head;
    std::size_t tail = value.size() - kShownTail;
    while (tail < value.size() && isContinuation(value[tail])) ++tail;
    appendEscaped(value.substr(0, head), &shown);
    shown += "...";
    appendEscaped(value.substr(tail), &shown);
    shown += " (" + std::to_string(value.size()) + " bytes)";
    return shown;
}

} // namespace simhaptics
