/*
 * Builds journal lines word by word and hands each finished one to the output file. Every append
 * puts a blank before its text, so a line started as "hlBeginShape" and given a constant and the
 * count 3 reads "hlBeginShape HL_SHAPE_DEPTH_BUFFER 3". Constants and error codes pass through a
 * table lookup first. Journal::write then adds the line end.
 */
#include "outputs/Journal.h"

#include <cstdio>
#include <cstring>

namespace simhaptics {

namespace {

// The value is a plain unsigned int so that one lookup serves both HLenum constants and HDerror
// codes.
struct Named {
    unsigned int value;
    const char *name;
};

constexpr Named kEnumNames[] = {
    {HL_TOUCHWORKSPACE, "HL_TOUCHWORKSPACE"}, {HL_SHAPE_DEPTH_BUFFER, "HL_SHAPE_DEPTH_BUFFER"},
    {HL_EVENT_TOUCH, "HL_EVENT_TOUCH"},       {HL_EVENT_UNTOUCH, "HL_EVENT_UNTOUCH"},
    {HL_EVENT_MOTION, "HL_EVENT_MOTION"},     {HL_CLIENT_THREAD, "HL_CLIENT_THREAD"},
    {HL_SERVO_THREAD, "HL_SERVO_THREAD"},     {HL_DEVICE_POSITION, "HL_DEVICE_POSITION"},
    {HL_PROXY_POSITION, "HL_PROXY_POSITION"}, {HL_DEVICE_FORCE, "HL_DEVICE_FORCE"},
};

constexpr Named kErrorNames[] = {
    {HD_SUCCESS, "HD_SUCCESS"},
    {HD_DEVICE_NOT_FOUND, "HD_DEVICE_NOT_FOUND"},
    {HD_DEVICE_CONFIG_ERROR, "HD_DEVICE_CONFIG_ERROR"},
    {HD_DEVICE_NOT_OPEN, "HD_DEVICE_NOT_OPEN"},
    {HD_DEVICE_IN_USE, "HD_DEVICE_IN_USE"},
};

using HexText = char[16]; // "0x" and the hexadecimal digits of an unsigned int

// The name of `value` in `names`, else `value` as 0x.... in `text`.
template <std::size_t N>
const char *nameOf(const Named (&names)[N], unsigned int value, HexText &text) {
    for (const Named &named : names)
        if (named.value == value) return named.name;
    // At least four digits, so 5 becomes "0x0005"; a wider value shows all its digits, and eight
    // of them with "0x" and the zero take 11 of the 16 bytes.
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

} // namespace

JournalLine &JournalLine::word(const char *text) {
    line.text(' ').text(text);
    return *this;
}

JournalLine &JournalLine::number(double value) {
    line.text(' ').general(value);
    return *this;
}

JournalLine &JournalLine::fixed(double value) {
    line.text(' ').fixed(value);
    return *this;
}

JournalLine &JournalLine::count(long long value) {
    line.text(' ').whole(value);
    return *this;
}

// nameOf may return a pointer into `text`, which therefore has to live until word has copied it.
JournalLine &JournalLine::constant(HLenum value) {
    HexText text;
    return word(nameOf(kEnumNames, value, text));
}

JournalLine &JournalLine::error(HDerror code) {
    HexText text;
    return word(nameOf(kErrorNames, code, text));
}

JournalLine &JournalLine::object(HLuint id) {
    return id == HL_OBJECT_ANY ? word("HL_OBJECT_ANY") : count(id);
}

void Journal::write(const JournalLine &line) {
    // After a failed write the name is still set, and OutputFile::write itself drops the line.
    if (out.name().empty()) return;
    char text[JournalLine::kCapacity];
    const std::size_t length = line.size();
    std::memcpy(text, line.text(), length);
    // The line end takes the place of the terminating zero: size is at most 511, so it fits the
    // 512 bytes. Line and end go out in one write, as OutputFile expects whole lines.
    text[length] = '\n';
    out.write(text, length + 1);
}

} // namespace simhaptics
