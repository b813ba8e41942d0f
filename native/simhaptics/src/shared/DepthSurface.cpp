#include "shared/DepthSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace simhaptics {

namespace {

DepthSurface::Extent extentOf(const std::vector<float> &heights) {
    DepthSurface::Extent extent;
    for (const float z : heights)
        if (!std::isnan(z)) extent.include(z);
    return extent;
}

// Catmull-Rom weights of the four centres -1, 0, 1, 2 at t in 0..1, and their slopes.
void catmullRom(double t, double w[4], double dw[4]) {
    const double t2 = t * t, t3 = t2 * t;
    w[0] = (-t3 + 2 * t2 - t) / 2;
    w[1] = (3 * t3 - 5 * t2 + 2) / 2;
    w[2] = (-3 * t3 + 4 * t2 + t) / 2;
    w[3] = (t3 - t2) / 2;
    dw[0] = (-3 * t2 + 4 * t - 1) / 2;
    dw[1] = (9 * t2 - 10 * t) / 2;
    dw[2] = (-9 * t2 + 8 * t + 1) / 2;
    dw[3] = (3 * t2 - 2 * t) / 2;
}

// How far from the cell a sample lies in, the pixels it reads reach: the bicubic's 4 x 4
// centres, each carried on from up to three pixels further [px].
constexpr long kBelowCell = 1 + 3;
constexpr long kAboveCell = 2 + 3;

} // namespace

DepthSurface::DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                           std::vector<float> heightMap)
    : DepthSurface(shape, columns, rows, viewToGrid, Region{0, 0, columns, rows},
                   std::move(heightMap), Extent{}) {
    setExtent(extentOf(heights));
}

DepthSurface::DepthSurface(HLuint shape, int columns, int rows, const ViewToGrid &viewToGrid,
                           const Region &region, std::vector<float> heightMap, const Extent &extent)
    : shapeId(shape), width(columns), height(rows), grid(viewToGrid), kept(region),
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
    const long c = column - kept.column;
    const long r = row - kept.row;
    if (c < 0 || c >= kept.columns || r < 0 || r >= kept.rows) return kUncovered;
    return heights[static_cast<std::size_t>(r) * static_cast<std::size_t>(kept.columns) +
                   static_cast<std::size_t>(c)];
}

bool DepthSurface::seesAround(double u, double v) const {
    // Past a side of the region that is the viewport's own, nothing is drawn either way.
    const long i = static_cast<long>(std::floor(u - 0.5));
    const long j = static_cast<long>(std::floor(v - 0.5));
    const bool left = kept.column == 0 || i - kBelowCell >= kept.column;
    const bool right = kept.column + kept.columns == width ||
                       i + kAboveCell < static_cast<long>(kept.column) + kept.columns;
    const bool bottom = kept.row == 0 || j - kBelowCell >= kept.row;
    const bool top =
        kept.row + kept.rows == height || j + kAboveCell < static_cast<long>(kept.row) + kept.rows;
    return left && right && bottom && top;
}

bool DepthSurface::sampleAt(double x, double y, Sample *sample) const {
    bool unseen = false;
    return sampleAt(x, y, sample, &unseen);
}

bool DepthSurface::sampleAt(double x, double y, Sample *sample, bool *unseen) const {
    const double u = grid.xx * x + grid.xy * y + grid.x0; // [pixels]
    const double v = grid.yx * x + grid.yy * y + grid.y0;
    if (!(u >= 0 && u < width && v >= 0 && v < height)) return false;
    if (!seesAround(u, v)) {
        *unseen = true;
        return false;
    }
    if (std::isnan(heightOf(static_cast<long>(u), static_cast<long>(v)))) return false;

    // Between the pixel centres around (u, v): cell (i, j) spans centres i..i+1, j..j+1.
    const double a = u - 0.5;
    const double b = v - 0.5;
    const long i = static_cast<long>(std::floor(a));
    const long j = static_cast<long>(std::floor(b));
    const Cell cell{i, j, a - static_cast<double>(i), b - static_cast<double>(j)};
    double z = 0, dzdu = 0, dzdv = 0;
    if (!bicubic(cell, &z, &dzdu, &dzdv)) bilinear(cell, &z, &dzdu, &dzdv);
    sample->z = z;
    sample->dzdx = dzdu * grid.xx + dzdv * grid.yx;
    sample->dzdy = dzdu * grid.xy + dzdv * grid.yy;
    return true;
}

double DepthSurface::filledHeightOf(long column, long row) const {
    const float h = heightOf(column, row);
    if (!std::isnan(h)) return h;
    // Just past the rim, the covered heights carried on in a straight line along each
    // grid axis they come from, averaged: a value of the pixel alone, whatever cell asks,
    // so that the bicubic stays continuous across the rim's cells.
    double sum = 0;
    int count = 0;
    const long steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto &d : steps) {
        const float one = heightOf(column + d[0], row + d[1]);
        const float two = heightOf(column + 2 * d[0], row + 2 * d[1]);
        const float three = heightOf(column + 3 * d[0], row + 3 * d[1]);
        if (!std::isnan(one) && !std::isnan(two)) {
            sum += 2.0 * one - two;
            ++count;
        } else if (std::isnan(one) && !std::isnan(two) && !std::isnan(three)) {
            sum += 3.0 * two - 2.0 * three;
            ++count;
        }
    }
    return count > 0 ? sum / count : std::numeric_limits<double>::quiet_NaN();
}

bool DepthSurface::bicubic(const Cell &cell, double *z, double *dzdu, double *dzdv) const {
    double wa[4], dwa[4], wb[4], dwb[4];
    catmullRom(cell.fa, wa, dwa);
    catmullRom(cell.fb, wb, dwb);
    double sum = 0, sumA = 0, sumB = 0;
    for (int n = 0; n < 4; ++n) {
        double row = 0, rowA = 0; // along u, for the centres of row j - 1 + n
        for (int m = 0; m < 4; ++m) {
            const double h = filledHeightOf(cell.i - 1 + m, cell.j - 1 + n);
            if (std::isnan(h)) return false;
            row += wa[m] * h;
            rowA += dwa[m] * h;
        }
        sum += wb[n] * row;
        sumA += wb[n] * rowA;
        sumB += dwb[n] * row;
    }
    *z = sum;
    *dzdu = sumA;
    *dzdv = sumB;
    return true;
}

void DepthSurface::bilinear(const Cell &cell, double *z, double *dzdu, double *dzdv) const {
    // Over the covered corners only, their weights renormalised: the footprint's own
    // pixel always weighs at least 1/4, and the heights stay continuous up to the rim.
    const double fa = cell.fa, fb = cell.fb;
    const struct {
        long column, row;
        double w, wa, wb; // weight and its slopes along u and v
    } corners[] = {
        {0, 0, (1 - fa) * (1 - fb), -(1 - fb), -(1 - fa)},
        {1, 0, fa * (1 - fb), 1 - fb, -fa},
        {0, 1, (1 - fa) * fb, -fb, 1 - fa},
        {1, 1, fa * fb, fb, fa},
    };
    double sum = 0, sumA = 0, sumB = 0;          // of weighted heights
    double weight = 0, weightA = 0, weightB = 0; // of weights
    for (const auto &c : corners) {
        const float h = heightOf(cell.i + c.column, cell.j + c.row);
        if (std::isnan(h)) continue;
        sum += c.w * h;
        sumA += c.wa * h;
        sumB += c.wb * h;
        weight += c.w;
        weightA += c.wa;
        weightB += c.wb;
    }
    *z = sum / weight;
    *dzdu = (sumA - *z * weightA) / weight;
    *dzdv = (sumB - *z * weightB) / weight;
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
