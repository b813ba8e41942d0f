// A setting's value (a file name, a word) as a message line shows it: on one line and
// short, whatever the user gave. Client thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace simhaptics {

// [bytes] the longest value shown whole; a longer one keeps its start and its end,
// where a file's name is.
constexpr std::size_t kMostShownValue = 200;

// `value` with control characters written as \n, \t, \r or \xHH, and, when longer than
// kMostShownValue, its first and last bytes around "..." and its length:
// "aaaa...zzzz (100000 bytes)". Cut only between UTF-8 characters.
std::string quotedValue(std::string_view value);

} // namespace simhaptics
