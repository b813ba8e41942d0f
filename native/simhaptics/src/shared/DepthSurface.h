// A shape's touchable front surface, taken from the depth buffer: a height map of
// view z over view x and y, one sample per pixel of the viewport it was drawn in, kept
// for a rectangle of those pixels (the region read; the whole viewport unless the
// capture knew where the stylus can be). Plain data: made on the client thread
// (capture/SurfaceCapture.h), read unchanged by the servo step.
#pragma once

#include "shared/Vec3.h"

#include <HL/hl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace simhaptics {

class DepthSurface {
public:
    // Where view x, y falls on the pixel grid: column = xx*x + xy*y + x0, and the row
    // likewise. Pixel (c, r) covers columns c..c+1 and rows r..r+1.
    struct ViewToGrid {
        double xx = 1, xy = 0, x0 = 0;
        double yx = 0, yy = 1, y0 = 0;
    };

    // A height map's value where the shape does not cover the pixel.
    static constexpr float kUncovered = std::numeric_limits<float>::quiet_NaN();

    // A rectangle of the viewport's pixels [px, from its lower left corner].
    struct Region {
        int column = 0;
        int row = 0;
        int columns = 0;
        int rows = 0;

        std::size_t pixels() const {
            return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
        }
        bool operator==(const Region &other) const {
            return column == other.column && row == other.row && columns == other.columns &&
                   rows == other.rows;
        }
        bool operator!=(const Region &other) const { return !(*this == other); }
    };

    // `heightMap`: columns * rows values, row by row from the bottom [view units]; NaN
    // where the shape does not cover the pixel. The whole viewport is the region.
    DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                 std::vector<float> heightMap);

    // How many pixels are covered, and the lowest and highest z among them.
    struct Extent {
        std::size_t covered = 0;
        float lowest = std::numeric_limits<float>::infinity();
        float highest = -std::numeric_limits<float>::infinity();

        void include(float z) {
            ++covered;
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
    };

    // Of a viewport of `columns` x `rows` pixels, the heights of `region` alone (its
    // pixels, row by row from its bottom), with the extent its maker has measured.
    DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                 const Region &region, std::vector<float> heightMap, const Extent &extent);

    HLuint shape() const { return shapeId; }

    // Equal revisions mean the same surface; a new revision means it changed.
    std::uint64_t revision() const { return revisionNumber; }
    void setRevision(std::uint64_t revision) { revisionNumber = revision; }

    // The front surface above a point of view x, y.
    struct Sample {
        double z = 0;    // [view units]
        double dzdx = 0; // the slope along view x and y
        double dzdy = 0;
        Vec3 normal() const; // of unit length, towards the viewer (+z)
    };

    // The front surface above view x, y, interpolated between pixel centres: bicubic
    // (Catmull-Rom: heights and slopes continuous) over the 4 x 4 centres around it, the
    // ones just past the rim carried on from inside; bilinear over the covered ones of the
    // 2 x 2 where even that fails (a corner). False outside the shape's footprint (the
    // covered pixels, each its whole square).
    bool sampleAt(double x, double y, Sample *sample) const;
    // The same; where the pixels it would read reach outside the region, false, and
    // `unseen` set: nothing is known there, neither surface nor its absence.
    bool sampleAt(double x, double y, Sample *sample, bool *unseen) const;
    bool heightAt(double x, double y, double *z) const; // sampleAt's z

    // Inside the shape: within its footprint and below its front surface. Only the
    // front surface bounds a shape: what lies behind it is all inside.
    bool contains(const Vec3 &point) const;

    // The side of a pixel [view units], the largest where pixels are not square.
    double cellSize() const;

    double coverage() const { return coveredFraction; } // of the region's pixels
    double zMin() const { return lowest; }              // [view units], 0 when empty
    double zMax() const { return highest; }             // [view units], 0 when empty

    int columns() const { return width; } // of the viewport
    int rows() const { return height; }
    const Region &region() const { return kept; }
    const ViewToGrid &viewToGrid() const { return grid; }
    const std::vector<float> &heightMap() const { return heights; } // of the region

    // The height map, for a new surface to reuse its room; this one is then empty.
    std::vector<float> takeHeights() && { return std::move(heights); }

private:
    void setExtent(const Extent &extent);
    bool seesAround(double u, double v) const;          // every pixel a sample at u, v reads
    float heightOf(long column, long row) const;        // NaN where uncovered or off the grid
    double filledHeightOf(long column, long row) const; // carried on just past the rim

    struct Cell {
        long i, j;     // the lower-left pixel centre of the four around the point
        double fa, fb; // how far along from it, 0..1, in columns and rows
    };
    bool bicubic(const Cell &cell, double *z, double *dzdu, double *dzdv) const;
    void bilinear(const Cell &cell, double *z, double *dzdu, double *dzdv) const;

    HLuint shapeId;
    std::uint64_t revisionNumber = 0;
    int width;
    int height;
    ViewToGrid grid;
    Region kept;
    std::vector<float> heights;
    double coveredFraction = 0;
    double lowest = 0;
    double highest = 0;
};

// The surfaces of one haptic frame, one per shape specified in it.
using SurfaceSet = std::vector<DepthSurface>;

// The surface of `shape` in `set`, or nullptr when the set has none.
const DepthSurface *findSurface(const SurfaceSet &set, HLuint shape);
DepthSurface *findSurface(SurfaceSet &set, HLuint shape);

} // namespace simhaptics
