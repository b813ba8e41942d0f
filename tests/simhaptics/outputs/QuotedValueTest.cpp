// A setting's value in a message: on one line whatever it holds, and short whatever its
// length, cut only between UTF-8 characters.
#include "outputs/QuotedValue.h"

#include <gtest/gtest.h>

namespace simhaptics {
namespace {

// Values up to 200 bytes are shown whole; longer ones keep at most their first 100 and last 80
// bytes, and the size named is the uncut value's. A cut that would split a character drops all of
// it: after 99 a's the two-byte é fills bytes 100 and 101, so only the 99 stay, and with 79 z's
// behind it the last 80 bytes would start on its second byte, so only the 79 stay.
TEST(QuotedValueTest, ShowsAValueOnOneLineAndShort) {
    const std::string e = "\xc3\xa9"; // é: two bytes
    const struct {
        const char *name;
        std::string value;
        std::string shown;
    } cases[] = {
        {"plain", "out/record.csv", "out/record.csv"},
        {"empty", "", ""},
        {"line ends and tabs", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"a terminal's escape and DEL", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"UTF-8 kept", "caf" + e, "caf" + e},
        {"200 bytes: whole", std::string(200, 'x'), std::string(200, 'x')},
        {"201 bytes: its start and end", std::string(101, 'a') + std::string(100, 'z'),
         std::string(100, 'a') + "..." + std::string(80, 'z') + " (201 bytes)"},
        {"100000 bytes", std::string(100000, 'v'),
         std::string(100, 'v') + "..." + std::string(80, 'v') + " (100000 bytes)"},
        {"a character across the start's cut", std::string(99, 'a') + e + std::string(150, 'z'),
         std::string(99, 'a') + "..." + std::string(80, 'z') + " (251 bytes)"},
        {"a character across the end's cut", std::string(150, 'a') + e + std::string(79, 'z'),
         std::string(100, 'a') + "..." + std::string(79, 'z') + " (231 bytes)"},
        {"line ends in a long value", std::string(300, '\n'),
         [] {
             // The cuts count bytes of the value before escaping: 100 and 80 line ends are kept,
             // each then shown as two characters, so the text may be longer than 180.
             std::string shown;
             for (int i = 0; i < 100; ++i) shown += "\\n";
             shown += "...";
             for (int i = 0; i < 80; ++i) shown += "\\n";
             return shown + " (300 bytes)";
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quotedValue(c.value), c.shown);
    }
}

} // namespace
} // namespace simhaptics
