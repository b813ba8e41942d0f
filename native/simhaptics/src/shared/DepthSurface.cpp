#include "shared/DepthSurface.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace simhaptics {

namespace {

DepthSurface::Extent extentOf(const std::vector<float> &heights) {
    DepthSurface::Extent extent;
    for (const float z : heights)
        if (!std::isnan(z)) extent.include(z);
    return extent;
}

} // namespace

DepthSurface::DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                           std::vector<float> heightMap)
    : DepthSurface(shape, columns, rows, viewToGrid, std::move(heightMap), Extent{}) {
    setExtent(extentOf(heights));
}

DepthSurface::DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                           std::vector<float> heightMap, const Extent &extent)
    : shapeId(shape), width(columns), height(rows), grid(viewToGrid),
      heights(std::move(heightMap)) {
    setExtent(extent);
}

void DepthSurface::setExtent(const Extent &extent) {
    const std::size_t pixels = heights.size();
    coveredFraction =
        pixels > 0 ? static_cast<double>(extent.covered) / static_cast<double>(pixels) : 0;
    lowest = extent.covered > 0 ? extent.lowest : 0;
    highest = extent.covered > 0 ? extent.highest : 0;
}

bool DepthSurface::heightAt(double x, double y, double *z) const {
    const double column = std::floor(grid.xx * x + grid.xy * y + grid.x0);
    const double row = std::floor(grid.yx * x + grid.yy * y + grid.y0);
    if (!(column >= 0 && column < width && row >= 0 && row < height)) return false;
    const float h =
        heights[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)];
    if (std::isnan(h)) return false;
    *z = h;
    return true;
}

bool DepthSurface::sameAs(const DepthSurface &other) const {
    return width == other.width && height == other.height &&
           std::memcmp(&grid, &other.grid, sizeof grid) == 0 &&
           (heights.empty() ||
            std::memcmp(heights.data(), other.heights.data(), heights.size() * sizeof(float)) == 0);
}

const DepthSurface *findSurface(const SurfaceSet &set, HLuint shape) {
    for (const DepthSurface &surface : set)
        if (surface.shape() == shape) return &surface;
    return nullptr;
}

DepthSurface *findSurface(SurfaceSet &set, HLuint shape) {
    for (DepthSurface &surface : set)
        if (surface.shape() == shape) return &surface;
    return nullptr;
}

} // namespace simhaptics
