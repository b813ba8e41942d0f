// A console line of the library's: the text, a line end, and a flush at once, so that a
// process that ends right after it still shows it.
#pragma once

#include <cstdio>

inline void printLine(std::FILE *stream, const char *text) {
    std::fputs(text, stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
