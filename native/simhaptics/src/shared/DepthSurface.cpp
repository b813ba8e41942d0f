#include "shared/DepthSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace simhaptics {

namespace {

constexpr float kUncovered = std::numeric_limits<float>::quiet_NaN();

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

Vec3 DepthSurface::Sample::normal() const {
    const Vec3 up{-dzdx, -dzdy, 1.0};
    return (1.0 / length(up)) * up;
}

float DepthSurface::heightOf(long column, long row) const {
    if (column < 0 || column >= width || row < 0 || row >= height) return kUncovered;
    return heights[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(column)];
}

bool DepthSurface::sampleAt(double x, double y, Sample *sample) const {
    const double u = grid.xx * x + grid.xy * y + grid.x0; // [pixels]
    const double v = grid.yx * x + grid.yy * y + grid.y0;
    if (!(u >= 0 && u < width && v >= 0 && v < height)) return false;
    if (std::isnan(heightOf(static_cast<long>(u), static_cast<long>(v)))) return false;

    // Bilinear between the four pixel centres around (u, v), over the covered ones
    // only, their weights renormalised: the footprint's own pixel always has a weight
    // of at least 1/4, and the heights stay continuous across the footprint.
    const double a = u - 0.5;
    const double b = v - 0.5;
    const double i = std::floor(a);
    const double j = std::floor(b);
    const double fa = a - i;
    const double fb = b - j;
    const struct {
        long column, row;
        double w, wa, wb; // weight and its derivatives along u and v
    } corners[] = {
        {0, 0, (1 - fa) * (1 - fb), -(1 - fb), -(1 - fa)},
        {1, 0, fa * (1 - fb), 1 - fb, -fa},
        {0, 1, (1 - fa) * fb, -fb, 1 - fa},
        {1, 1, fa * fb, fb, fa},
    };
    double sum = 0, sumA = 0, sumB = 0;          // of weighted heights
    double weight = 0, weightA = 0, weightB = 0; // of weights
    for (const auto &c : corners) {
        const float h = heightOf(static_cast<long>(i) + c.column, static_cast<long>(j) + c.row);
        if (std::isnan(h)) continue;
        sum += c.w * h;
        sumA += c.wa * h;
        sumB += c.wb * h;
        weight += c.w;
        weightA += c.wa;
        weightB += c.wb;
    }
    const double z = sum / weight;
    const double dzdu = (sumA - z * weightA) / weight;
    const double dzdv = (sumB - z * weightB) / weight;
    sample->z = z;
    sample->dzdx = dzdu * grid.xx + dzdv * grid.yx;
    sample->dzdy = dzdu * grid.xy + dzdv * grid.yy;
    return true;
}

bool DepthSurface::heightAt(double x, double y, double *z) const {
    Sample sample;
    if (!sampleAt(x, y, &sample)) return false;
    *z = sample.z;
    return true;
}

bool DepthSurface::contains(const Vec3 &point) const {
    double z = 0;
    return heightAt(point.x, point.y, &z) && point.z < z;
}

double DepthSurface::cellSize() const {
    // The view length of one pixel step along each grid axis is 1 over the rows of the
    // view-to-grid matrix' length, for the (orthogonal) grids that captures make.
    const double alongU = std::hypot(grid.xx, grid.xy);
    const double alongV = std::hypot(grid.yx, grid.yy);
    const double finest = std::min(alongU, alongV);
    return finest > 0 ? 1.0 / finest : 0;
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
