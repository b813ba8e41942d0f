#include "shared/StylusPath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace simhaptics {

namespace {

constexpr char kMessagePrefix[] = "palpix-sim: ";

// The built-in stroke [ms, view units]: from above the middle down to below both the
// sphere's top (z = 0.5) and the square (z = 0), right past the edge (x = 0.5), up,
// and back to the start.
constexpr double kBuiltInPeriod = 4000; // [ms]
constexpr double kAbove = 0.8;          // [view units] clear of every shape
constexpr double kPressed = -0.2;       // [view units] below both surfaces
constexpr double kBeyondEdge = 0.8;     // [view units] right of the footprint
const StylusPath::Point kBuiltInPoints[] = {
    {0, {0, 0, kAbove}},
    {800, {0, 0, kPressed}},
    {2400, {kBeyondEdge, 0, kPressed}},
    {3200, {kBeyondEdge, 0, kAbove}},
    {3600, {0, 0, kAbove}},
    {kBuiltInPeriod, {0, 0, kAbove}},
};

std::string lineError(const std::string &file, int line, const std::string &what) {
    return kMessagePrefix + file + ":" + std::to_string(line) + ": " + what;
}

constexpr char kBlanks[] = " \t\r";

// The line without its comment, and whether anything but blanks is left.
bool contentOf(std::string_view line, std::string_view *content) {
    *content = line.substr(0, line.find('#'));
    return content->find_first_not_of(kBlanks) != std::string_view::npos;
}

// One number after blanks, as the C locale writes it (a leading '+' allowed); `rest`
// moves past it.
bool parseNumber(std::string_view *rest, double *value) {
    const std::size_t start = rest->find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return false;
    const char *first = rest->data() + start;
    const char *last = rest->data() + rest->size();
    if (*first == '+') ++first;
    const auto parsed = std::from_chars(first, last, *value);
    if (parsed.ec != std::errc() || !std::isfinite(*value)) return false;
    rest->remove_prefix(static_cast<std::size_t>(parsed.ptr - rest->data()));
    return rest->empty() || std::strchr(kBlanks, rest->front()) != nullptr;
}

bool parsePoint(std::string_view content, StylusPath::Point *point) {
    return parseNumber(&content, &point->time) && parseNumber(&content, &point->position.x) &&
           parseNumber(&content, &point->position.y) && parseNumber(&content, &point->position.z) &&
           content.find_first_not_of(kBlanks) == std::string_view::npos;
}

Vec3 between(const StylusPath::Point &a, const StylusPath::Point &b, double time) {
    const double span = b.time - a.time;
    const double f = span > 0 ? (time - a.time) / span : 1.0;
    return lerp(a.position, b.position, f);
}

} // namespace

bool StylusPath::parse(const std::string &text, const std::string &file, StylusPath *path,
                       std::string *error) {
    StylusPath parsed;
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        std::string_view content;
        if (!contentOf(line, &content)) continue;
        Point point;
        if (!parsePoint(content, &point)) {
            *error = lineError(file, number, "expected \"T X Y Z\"");
            return false;
        }
        if (point.time < 0) {
            *error = lineError(file, number, "time must not be negative");
            return false;
        }
        if (!parsed.points.empty() && point.time < parsed.points.back().time) {
            *error = lineError(file, number, "times must not decrease");
            return false;
        }
        parsed.points.push_back(point);
    }
    if (parsed.points.empty()) {
        *error = kMessagePrefix + file + ": no point \"T X Y Z\" in it";
        return false;
    }
    *path = std::move(parsed);
    return true;
}

StylusPath StylusPath::builtIn() {
    StylusPath path;
    path.points.assign(std::begin(kBuiltInPoints), std::end(kBuiltInPoints));
    path.period = kBuiltInPeriod;
    return path;
}

Vec3 StylusPath::positionAt(double time) const {
    std::size_t cursor = 0;
    return positionAt(time, &cursor);
}

Vec3 StylusPath::positionAt(double time, std::size_t *cursor) const {
    if (period > 0) time = std::fmod(time, period);
    if (time <= points.front().time) return points.front().position;
    // The first point at or after `time`: from the cursor on while time goes forward,
    // from the start after it went back (a repeat).
    std::size_t i = *cursor;
    if (i < 1 || i >= points.size() || !(points[i - 1].time < time)) i = 1;
    while (i < points.size() && points[i].time < time) ++i;
    *cursor = i;
    if (i == points.size()) return points.back().position;
    return between(points[i - 1], points[i], time);
}

Vec3 StylusPath::at(double time) const {
    if (period > 0) time = std::fmod(time, period);
    if (time <= points.front().time) return points.front().position;
    const auto after = std::lower_bound(points.begin(), points.end(), time,
                                        [](const Point &p, double t) { return p.time < t; });
    if (after == points.end()) return points.back().position;
    return between(*(after - 1), *after, time);
}

void StylusPath::include(double from, double to, ViewBox *box, double *travel) const {
    Vec3 last = at(from);
    box->include(last);
    const auto passed = std::upper_bound(points.begin(), points.end(), from,
                                         [](double t, const Point &p) { return t < p.time; });
    for (auto p = passed; p != points.end() && p->time <= to; ++p) {
        box->include(p->position);
        *travel += distance(last, p->position);
        last = p->position;
    }
    const Vec3 end = at(to);
    box->include(end);
    *travel += distance(last, end);
}

ViewBox StylusPath::reach(double from, double to, double *travel) const {
    ViewBox box;
    *travel = 0;
    if (period > 0 && to - from >= period) {
        // Round the whole path as many times as the time allows, and once more.
        const double rounds = std::ceil((to - from) / period) + 1;
        for (std::size_t i = 0; i < points.size(); ++i) {
            box.include(points[i].position);
            if (i > 0) *travel += rounds * distance(points[i - 1].position, points[i].position);
        }
        *travel += rounds * distance(points.back().position, points.front().position);
        return box;
    }
    if (period <= 0) {
        include(from, to, &box, travel);
        return box;
    }
    // Within one period, or over its end into the next.
    const double start = std::fmod(from, period);
    const double end = start + (to - from);
    include(start, std::min(end, period), &box, travel);
    if (end > period) include(0, end - period, &box, travel);
    return box;
}

} // namespace simhaptics
