// Bounded copy of modified UTF-8 text, cut only at a character boundary.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the longest prefix of `text` (length bytes of modified UTF-8, no NUL needed)
// that fits `capacity - 1` bytes without splitting a character, then a NUL. A
// surrogate pair (two three-byte sequences) counts as one character, and a byte that
// starts no sequence as one of its own. Returns the number of text bytes written.
// capacity must be at least 1.
std::size_t copyModifiedUtf8(char *destination, std::size_t capacity, const char *text,
                             std::size_t length);

// Bytes of modified UTF-8 that `count` UTF-16 units take: one for U+0001 to U+007F, two
// for U+0000 and U+0080 to U+07FF, three for every other unit (each surrogate half too).
std::size_t modifiedUtf8Size(const std::uint16_t *units, std::size_t count);
