// A shape's touchable front surface, taken from the depth buffer: a height map of
// view z over view x and y, one sample per pixel of the viewport it was drawn in.
#pragma once

#include <HL/hl.h>

#include <cstddef>
#include <cstdint>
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

    // `heightMap`: columns * rows values, row by row from the bottom [view units]; NaN
    // where the shape does not cover the pixel.
    DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                 std::vector<float> heightMap);

    // What OpenGL has drawn into the depth buffer of the current viewport, seen through
    // the current projection and model-view matrices. The view direction must be the
    // view's -z axis, as under an orthographic projection: the height map is along z.
    static DepthSurface capture(HLuint shape);

    HLuint shape() const { return shapeId; }

    // Equal revisions mean the same surface; a new revision means it changed.
    std::uint64_t revision() const { return revisionNumber; }
    void setRevision(std::uint64_t revision) { revisionNumber = revision; }

    // The front surface's z above view x, y; false outside the shape's footprint.
    bool heightAt(double x, double y, double *z) const;

    double coverage() const { return coveredFraction; } // of the viewport's pixels
    double zMin() const { return lowest; }              // [view units], 0 when empty
    double zMax() const { return highest; }             // [view units], 0 when empty

    // The same heights on the same grid.
    bool sameAs(const DepthSurface &other) const;

    // How many pixels are covered, and the lowest and highest z among them.
    struct Extent {
        std::size_t covered = 0;
        float lowest = 0;
        float highest = 0;
    };

private:
    DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                 std::vector<float> heightMap, const Extent &extent);
    void setExtent(const Extent &extent);

    HLuint shapeId;
    std::uint64_t revisionNumber = 0;
    int width;
    int height;
    ViewToGrid grid;
    std::vector<float> heights;
    double coveredFraction = 0;
    double lowest = 0;
    double highest = 0;
};

// The surfaces of one haptic frame, one per shape specified in it.
using SurfaceSet = std::vector<DepthSurface>;

} // namespace simhaptics
