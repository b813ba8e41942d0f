// Where the simulated hand holds the stylus over time: points in view coordinates,
// linear between them, the last one held. Parsed on the client thread from a path file
// (settings/PathFile.h) or built in, then only read by the servo step (servo/PathStylus.h).
#pragma once

#include "shared/Vec3.h"
#include "shared/ViewBox.h"

#include <cstddef>
#include <string>
#include <vector>

namespace simhaptics {

class StylusPath {
public:
    struct Point {
        double time = 0; // [ms] since the device opened
        Vec3 position;   // [view units]
    };

    // Parses lines `T X Y Z` ('#' starts a comment; blank lines are skipped; times never
    // decrease) of a path file named `file` (for messages only). On failure returns
    // false and sets `error` to one line naming the file and, where there is one, the line.
    static bool parse(const std::string &text, const std::string &file, StylusPath *path,
                      std::string *error);

    // Lowers the stylus onto the middle of the view through both shapes' surfaces,
    // strokes right out past the shapes' edge, lifts, goes back, and repeats.
    static StylusPath builtIn();

    // The position at `time` [ms since the device opened].
    Vec3 positionAt(double time) const;

    // The same, starting the search at `cursor` and leaving it there for the next call:
    // one step of time forward costs the points passed, not the whole path before it.
    Vec3 positionAt(double time, std::size_t *cursor) const;

    // Every position from `from` to `to` [ms since the device opened], as a box of view
    // x and y (the two ends and the points passed in between), and the length of the way
    // between them in three dimensions [view units]. Any thread: the path is not changed
    // once made.
    ViewBox reach(double from, double to, double *travel) const;

private:
    void include(double from, double to, ViewBox *box, double *travel) const; // in a period
    Vec3 at(double time) const; // by a search of all points, not from a cursor

    std::vector<Point> points; // never empty once made; times do not decrease
    double period = 0;         // [ms] the path repeats after it; 0 holds the last point
};

} // namespace simhaptics
