// The toolkit's touch, untouch and motion events turned into reports to the host.
// Both callbacks run inside hlCheckEvents on the client thread and build their
// report on the stack: nothing here touches the heap.
#include "scene/XYScene.h"

#include "palpix/Words.h"

#include <charconv>

namespace palpix {

namespace {

constexpr int kPositionDecimals = 6; // as "%f" writes them

// Moves the shape's span of -0.5..0.5 to 0..1 for the host.
constexpr double kPositionOffset = 0.5; // [view units]
// Fixed notation of any double: 309 digits, sign, point and the decimals.
constexpr int kCoordinateTextSize = 320;                       // [bytes]
constexpr int kPositionTextSize = 2 * kCoordinateTextSize + 2; // [bytes] "x y" and NUL

// The host reads "0.500000", whatever locale its VM took from the environment (a German
// one would write "0,500000"): to_chars never looks at a locale, so no locale need be
// made, and none can fail to be made. Writes at most kCoordinateTextSize bytes from
// `text`, no NUL; returns where the coordinate ends.
char *writeCoordinate(char *text, double value) {
    const std::to_chars_result written = std::to_chars(text, text + kCoordinateTextSize, value,
                                                       std::chars_format::fixed, kPositionDecimals);
    return written.ec == std::errc() ? written.ptr : text;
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
    fillMessage(report, reportId(object), words::kReportTouch,
                touch ? words::kTouchYes : words::kTouchNo);
    scene->sink(&report);
}

void motionCallback(HLenum /*event*/, HLuint object, HLenum /*thread*/, HLcache * /*cache*/,
                    void *userdata) {
    auto *scene = static_cast<XYScene *>(userdata);
    HLdouble position[3]; // [view units] x, y, z
    hlGetDoublev(HL_DEVICE_POSITION, position);
    if (!scene->touched) return;

    char text[kPositionTextSize];
    char *end = writeCoordinate(text, position[0] + kPositionOffset);
    *end++ = ' ';
    end = writeCoordinate(end, position[1] + kPositionOffset);
    *end = '\0';
    // The report's field cuts a text that a huge coordinate makes too long.
    Message report;
    fillMessage(report, reportId(object), words::kReportPosition, text);
    scene->sink(&report);
}

} // namespace palpix
