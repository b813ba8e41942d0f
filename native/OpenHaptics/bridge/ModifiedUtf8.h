// Bounded copy of modified UTF-8 text, cut only at a character boundary.
#pragma once

#include <cstddef>

// Copies the longest prefix of `text` (length bytes of modified UTF-8, no NUL needed)
// that fits `capacity - 1` bytes without splitting a character, then a NUL. A
// surrogate pair (two three-byte sequences) counts as one character, and a byte that
// starts no sequence as one of its own. Returns the number of text bytes written.
// capacity must be at least 1.
std::size_t copyModifiedUtf8(char *destination, std::size_t capacity, const char *text,
                             std::size_t length);
