#include "render/globe_raster.h"

#include <algorithm>
#include <cmath>

#include "render/map_raster.h"
#include "terrain/datasets.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/sphere.h"
#include "terrain/window_state.h"

namespace {

// Without asin and atan2 per pixel: a pixel's point on the sphere is (X, Y, w) with
// w = sqrt(1 - rho^2), turned into the body frame by the centre's rotation. Its texel column
// lies between the two meridian planes whose signed distances have the signs of a cell, its
// row between the two parallels whose sines z lies between, each looked for from the last
// pixel's cell. These tests stand for the inverse's own only where the distance exceeds
// MARGIN: both computations err by about 1e-15 there (w from the same rho the inverse
// takes), and the inverse's edges are those of the grids to 1e-13 degrees. Within the
// margin the pixel is GlobeInverse's itself, so every pixel is what that says.
constexpr double MARGIN = 1e-11;
// A search that has not found the cell after this many steps guesses it from the angles.
constexpr int NEAR_STEPS = 6;

struct EdgeTables {
    // Meridian j at -180 + j x 360 / 8192 degrees, j = 0 ... 8192.
    std::vector<double> meridian_cos, meridian_sin;
    // The sine of parallel k at 90 - k x 180 / 4096 degrees, k = 0 ... 4096.
    std::vector<double> parallel_sin;
};

const EdgeTables& Edges()
{
    static const EdgeTables tables = [] {
        EdgeTables t;
        t.meridian_cos.resize(RELIEF_COLUMNS + 1);
        t.meridian_sin.resize(RELIEF_COLUMNS + 1);
        for (std::int32_t j = 0; j <= RELIEF_COLUMNS; ++j) {
            const double m = DegToRad(-180.0 + j * (360.0 / RELIEF_COLUMNS));
            t.meridian_cos[static_cast<std::size_t>(j)] = std::cos(m);
            t.meridian_sin[static_cast<std::size_t>(j)] = std::sin(m);
        }
        t.parallel_sin.resize(RELIEF_ROWS + 1);
        for (std::int32_t k = 0; k <= RELIEF_ROWS; ++k)
            t.parallel_sin[static_cast<std::size_t>(k)] = std::sin(DegToRad(90.0 - k * (180.0 / RELIEF_ROWS)));
        return t;
    }();
    return tables;
}

std::uint32_t TexelOf(const std::uint8_t* relief, std::int32_t col, std::int32_t row)
{
    const std::uint8_t* const t =
        relief + static_cast<std::size_t>(row) * RELIEF_ROW_STRIDE + static_cast<std::size_t>(col) * 3;
    return (std::uint32_t{t[0]} << 16) | (std::uint32_t{t[1]} << 8) | t[2];
}

// The column of the body-frame direction (bx, by), searched from guess; -1 when a meridian
// lies within the margin.
std::int32_t FindColumn(const EdgeTables& e, double bx, double by, std::int32_t guess, int steps)
{
    std::int32_t j = guess;
    for (int s = 0; s < steps; ++s) {
        const auto at = static_cast<std::size_t>(j);
        const double west = by * e.meridian_cos[at] - bx * e.meridian_sin[at];
        if (west < -MARGIN) {
            j = j == 0 ? RELIEF_COLUMNS - 1 : j - 1;
            continue;
        }
        if (!(west > MARGIN))
            return -1;
        const double east = by * e.meridian_cos[at + 1] - bx * e.meridian_sin[at + 1];
        if (east > MARGIN) {
            j = j == RELIEF_COLUMNS - 1 ? 0 : j + 1;
            continue;
        }
        if (!(east < -MARGIN))
            return -1;
        return j;
    }
    return -2;
}

// The row of the body-frame height z, searched from guess; -1 within the margin of a
// parallel.
std::int32_t FindRow(const EdgeTables& e, double z, std::int32_t guess, int steps)
{
    std::int32_t k = guess;
    for (int s = 0; s < steps; ++s) {
        const auto at = static_cast<std::size_t>(k);
        if (k > 0) {
            const double north = z - e.parallel_sin[at];
            if (north > MARGIN) {
                --k;
                continue;
            }
            if (!(north < -MARGIN))
                return -1;
        }
        if (k < RELIEF_ROWS - 1) {
            const double south = z - e.parallel_sin[at + 1];
            if (south < -MARGIN) {
                ++k;
                continue;
            }
            if (!(south > MARGIN))
                return -1;
        }
        return k;
    }
    return -2;
}

struct GlobeFrame {
    std::int64_t left, top, width, height;
    double cx, cy, r;
};

GlobeFrame FrameOfView()
{
    const std::int64_t left = MapRect.left;
    const std::int64_t top = MapRect.top;
    return {left,
            top,
            std::int64_t{MapRect.right} - left,
            std::int64_t{MapRect.bottom} - top,
            static_cast<double>(left + MapRect.right) * 0.5,
            static_cast<double>(top + MapRect.bottom) * 0.5,
            GlobeRadius()};
}

std::uint32_t DirectPixel(const std::uint8_t* relief, double X, double Y)
{
    const GeoHit hit = GlobeInverse(X, Y, View.centre_lon, View.centre_lat);
    if (!hit.valid)
        return MAP_BACKGROUND_PIXEL;
    const std::uint32_t texel =
        TexelOf(relief, GridColumn(hit.point.lon, RELIEF_COLUMNS), GridRow(hit.point.lat, RELIEF_ROWS));
    return LitMapPixel(texel, hit.point);
}

}  // namespace

void GlobePixelsDirect(std::vector<std::uint32_t>& out)
{
    const GlobeFrame f = FrameOfView();
    if (f.width < 1 || f.height < 1) {
        out.clear();
        return;
    }
    out.resize(static_cast<std::size_t>(f.width * f.height));
    const std::uint8_t* const relief = Terrain.relief.data();
    for (std::int64_t row = 0; row < f.height; ++row) {
        const double Y = (f.cy - static_cast<double>(f.top + row)) / f.r;
        for (std::int64_t i = 0; i < f.width; ++i) {
            const double X = (static_cast<double>(f.left + i) - f.cx) / f.r;
            out[static_cast<std::size_t>(row * f.width + i)] = DirectPixel(relief, X, Y);
        }
    }
}

void RebuildGlobePixels()
{
    const GlobeFrame f = FrameOfView();
    if (f.width < 1 || f.height < 1) {
        MapPixels.clear();
        MapDirty = false;
        return;
    }
    MapPixels.resize(static_cast<std::size_t>(f.width * f.height));
    const std::uint8_t* const relief = Terrain.relief.data();

    // The light needs each pixel's position as the inverse gives it.
    if (LightOn) {
        GlobePixelsDirect(MapPixels);
        MapDirty = false;
        return;
    }

    const EdgeTables& e = Edges();
    const double phi0 = DegToRad(View.centre_lat);
    const double lambda0 = DegToRad(View.centre_lon);
    const double sp = std::sin(phi0);
    const double cp = std::cos(phi0);
    const double sl = std::sin(lambda0);
    const double cl = std::cos(lambda0);

    // X of every column, as the inverse computes it for the pixel.
    std::vector<double> xs(static_cast<std::size_t>(f.width));
    for (std::int64_t i = 0; i < f.width; ++i)
        xs[static_cast<std::size_t>(i)] = (static_cast<double>(f.left + i) - f.cx) / f.r;
    std::vector<double> rhos(static_cast<std::size_t>(f.width));
    std::vector<double> ws(static_cast<std::size_t>(f.width));

    std::uint32_t* out = MapPixels.data();
    for (std::int64_t row = 0; row < f.height; ++row, out += f.width) {
        const double Y = (f.cy - static_cast<double>(f.top + row)) / f.r;
        // The square roots of a row at once, where the compiler can pair them.
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double rho = std::sqrt(xs[i] * xs[i] + Y * Y);
            rhos[i] = rho;
            ws[i] = std::sqrt(std::max(0.0, (1.0 - rho) * (1.0 + rho)));
        }
        std::int32_t col = -1;
        std::int32_t texel_row = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double rho = rhos[i];
            if (!(rho <= 1.0)) {
                out[i] = MAP_BACKGROUND_PIXEL;
                continue;
            }
            const double X = xs[i];
            const double w = ws[i];
            const double z = w * sp + Y * cp;
            const double xp = w * cp - Y * sp;
            const double bx = xp * cl - X * sl;
            const double by = xp * sl + X * cl;
            std::int32_t j = col < 0 ? -2 : FindColumn(e, bx, by, col, NEAR_STEPS);
            if (j == -2) {
                const double lon = RadToDeg(std::atan2(by, bx));
                j = FindColumn(e, bx, by, GridColumn(lon, RELIEF_COLUMNS), 3);
            }
            std::int32_t k = col < 0 ? -2 : FindRow(e, z, texel_row, NEAR_STEPS);
            if (k == -2)
                k = FindRow(e, z, GridRow(RadToDeg(std::asin(std::clamp(z, -1.0, 1.0))), RELIEF_ROWS), 3);
            if (j < 0 || k < 0 || rho == 0.0) {
                const GeoHit hit = GlobeInverse(X, Y, View.centre_lon, View.centre_lat);
                j = GridColumn(hit.point.lon, RELIEF_COLUMNS);
                k = GridRow(hit.point.lat, RELIEF_ROWS);
            }
            col = j;
            texel_row = k;
            out[i] = TexelOf(relief, j, k);
        }
    }
    MapDirty = false;
}
