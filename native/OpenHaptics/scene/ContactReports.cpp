// The toolkit's touch, untouch and motion events turned into reports to the host.
// Both callbacks run inside hlCheckEvents on the client thread and build their
// report on the stack: nothing here touches the heap.
#include "scene/XYScene.h"

#include <charconv>
#include <cstdio>

namespace palpix {

namespace {

constexpr char kTouchCommand[] = "touch";
constexpr char kTouchedArgs[] = "yes";
constexpr char kUntouchedArgs[] = "no";
constexpr char kPositionCommand[] = "position";
constexpr char kPositionFormat[] = "%.*s %.*s"; // two coordinates, already written
constexpr int kPositionDecimals = 6;            // as "%f" writes them

// Moves the shape's span of -0.5..0.5 to 0..1 for the host.
constexpr double kPositionOffset = 0.5; // [view units]
constexpr int kPositionTextSize = 64;   // [bytes] text and NUL
// Fixed notation of any double: 309 digits, sign, point and the decimals.
constexpr int kCoordinateTextSize = 320; // [bytes]

// The host reads "0.500000", whatever locale its VM took from the environment (a German
// one would write "0,500000"): to_chars never looks at a locale, so no locale need be
// made, and none can fail to be made. Returns the text's length.
int writeCoordinate(char (&text)[kCoordinateTextSize], double value) {
    const std::to_chars_result written = std::to_chars(text, text + kCoordinateTextSize, value,
                                                       std::chars_format::fixed, kPositionDecimals);
    return written.ec == std::errc() ? static_cast<int>(written.ptr - text) : 0;
}

// The toolkit's identifier is unsigned; the host's ID keeps its bits.
std::int32_t reportId(HLuint object) { return static_cast<std::int32_t>(object); }

} // namespace

void touchCallback(HLenum event, HLuint object, HLenum /*thread*/, HLcache * /*cache*/,
                   void *userdata) {
    auto *scene = static_cast<XYScene *>(userdata);
    // Installed for touch and untouch only; anything but a touch is the untouch.
    const bool touch = event == HL_EVENT_TOUCH;
    scene->touched = touch;
    Message report;
    fillMessage(report, reportId(object), kTouchCommand, touch ? kTouchedArgs : kUntouchedArgs);
    scene->sink(&report);
}

void motionCallback(HLenum /*event*/, HLuint object, HLenum /*thread*/, HLcache * /*cache*/,
                    void *userdata) {
    auto *scene = static_cast<XYScene *>(userdata);
    HLdouble position[3]; // [view units] x, y, z
    hlGetDoublev(HL_DEVICE_POSITION, position);
    if (!scene->touched) return;

    // snprintf cuts a text that a huge coordinate would make too long.
    char x[kCoordinateTextSize];
    char y[kCoordinateTextSize];
    const int xLength = writeCoordinate(x, position[0] + kPositionOffset);
    const int yLength = writeCoordinate(y, position[1] + kPositionOffset);
    char text[kPositionTextSize];
    std::snprintf(text, sizeof text, kPositionFormat, xLength, x, yLength, y);
    Message report;
    fillMessage(report, reportId(object), kPositionCommand, text);
    scene->sink(&report);
}

} // namespace palpix
