#include "client/PathFile.h"

#include <cstdio>

namespace simhaptics {

namespace {

constexpr char kMessagePrefix[] = "palpix-sim: ";

} // namespace

bool readStylusPath(const std::string &file, StylusPath *path, std::string *error) {
    // C streams: reading a directory or a failing disk is a plain result, not a throw.
    std::FILE *in = std::fopen(file.c_str(), "rb");
    std::string text;
    bool readable = in != nullptr;
    if (readable) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
        readable = std::ferror(in) == 0;
        std::fclose(in);
    }
    if (!readable) {
        *error = kMessagePrefix + file + ": cannot be read";
        return false;
    }
    return StylusPath::parse(text, file, path, error);
}

} // namespace simhaptics
