// The toolkit's touch, untouch and motion events turned into reports to the host.
// Both callbacks run inside hlCheckEvents on the client thread and build their
// report on the stack: nothing here touches the heap.
#include "scene/XYScene.h"

#include <cstdio>
#include <locale.h>

namespace palpix {

namespace {

constexpr char kTouchCommand[] = "touch";
constexpr char kTouchedArgs[] = "yes";
constexpr char kUntouchedArgs[] = "no";
constexpr char kPositionCommand[] = "position";
constexpr char kPositionFormat[] = "%f %f";

// Moves the shape's span of -0.5..0.5 to 0..1 for the host.
constexpr double kPositionOffset = 0.5; // [view units]
constexpr int kPositionTextSize = 64;   // [bytes] text and NUL

// The host reads "0.500000", whatever locale its VM took from the environment (a German
// one would write "0,500000"). Made once, at load; a callback only switches to it.
const locale_t kClassicNumbers = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));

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

    // snprintf cuts a text that a huge or non-finite coordinate would make too long.
    char text[kPositionTextSize];
    const locale_t hostLocale = uselocale(kClassicNumbers);
    std::snprintf(text, sizeof text, kPositionFormat, position[0] + kPositionOffset,
                  position[1] + kPositionOffset);
    uselocale(hostLocale);
    Message report;
    fillMessage(report, reportId(object), kPositionCommand, text);
    scene->sink(&report);
}

} // namespace palpix
