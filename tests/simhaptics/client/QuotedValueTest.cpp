// A setting's value in a message: on one line whatever it holds, and short whatever its
// length, cut only between UTF-8 characters.
#include "client/QuotedValue.h"

#include <gtest/gtest.h>

namespace simhaptics {
namespace {

// Runs quotedValue over a table of values and compares the whole text it returns. Up to 80 bytes a
// value is shown whole, with control characters escaped; from 81 on, its first 40 and last 32
// bytes stay around "...", followed by its length. The cuts count the value's own bytes, before
// escaping, so 100 line ends show 40 and then 32 escapes.
TEST(QuotedValueTest, ShowsAValueOnOneLineAndShort) {
    const std::string e = "\xc3\xa9"; // é: two bytes
    const struct {
        const char *name;
        std::string value;
        // Where a cut would split the two-byte character, all of it goes: 39 + 2 + 60 bytes keep
        // 39 at the start, 60 + 2 + 31 keep 31 at the end.
        std::string shown;
    } cases[] = {
        {"plain", "out/record.csv", "out/record.csv"},
        {"empty", "", ""},
        {"line ends and tabs", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"a terminal's escape and DEL", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"UTF-8 kept", "caf" + e, "caf" + e},
        {"80 bytes: whole", std::string(80, 'x'), std::string(80, 'x')},
        {"81 bytes: its start and end", std::string(41, 'a') + std::string(40, 'z'),
         std::string(40, 'a') + "..." + std::string(32, 'z') + " (81 bytes)"},
        {"100000 bytes", std::string(100000, 'v'),
         std::string(40, 'v') + "..." + std::string(32, 'v') + " (100000 bytes)"},
        {"a character across the start's cut", std::string(39, 'a') + e + std::string(60, 'z'),
         std::string(39, 'a') + "..." + std::string(32, 'z') + " (101 bytes)"},
        {"a character across the end's cut", std::string(60, 'a') + e + std::string(31, 'z'),
         std::string(40, 'a') + "..." + std::string(31, 'z') + " (93 bytes)"},
        {"line ends in a long value", std::string(100, '\n'),
         [] {
             std::string shown;
             for (int i = 0; i < 40; ++i) shown += "\\n";
             shown += "...";
             for (int i = 0; i < 32; ++i) shown += "\\n";
             return shown + " (100 bytes)";
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quotedValue(c.value), c.shown);
    }
}

} // namespace
} // namespace simhaptics
