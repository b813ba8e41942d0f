// A height map made by hand over the view cube's -1..1 of x and y, as a capture of a
// square viewport would make it: `heightAt(x, y)` [view units] at each pixel centre,
// NaN where the shape does not cover the pixel.
#pragma once

#include "shared/DepthSurface.h"

#include <cstddef>
#include <vector>

namespace simhaptics {

// The view x (or y) of the centre of pixel column (or row) `pixel`, `grid` pixels a side.
inline double pixelCentre(int pixel, int grid) { return (pixel + 0.5) * 2.0 / grid - 1.0; }

template <typename HeightAt>
DepthSurface viewCubeSurface(HLuint shape, int grid, HeightAt heightAt) {
    std::vector<float> heights(static_cast<std::size_t>(grid) * grid);
    for (int row = 0; row < grid; ++row)
        for (int column = 0; column < grid; ++column)
            heights[static_cast<std::size_t>(row) * grid + column] =
                static_cast<float>(heightAt(pixelCentre(column, grid), pixelCentre(row, grid)));
    DepthSurface::ViewToGrid toGrid;
    toGrid.xx = toGrid.yy = grid / 2.0;
    toGrid.x0 = toGrid.y0 = grid / 2.0;
    return DepthSurface(shape, grid, grid, toGrid, std::move(heights));
}

} // namespace simhaptics
