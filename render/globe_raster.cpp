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

// The column of the body-frame direction (bx, by), searched from guess: -1 when a meridian
// lies within the margin, -2 when steps did not reach it. *room is the smaller distance to
// the cell's two meridian planes.
std::int32_t FindColumn(const EdgeTables& e, double bx, double by, std::int32_t guess, int steps, double* room)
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
        *room = std::min(west, -east);
        return j;
    }
    return -2;
}

// The row of the body-frame height z, searched from guess: -1 within the margin of a
// parallel, -2 when steps did not reach it. *room is the smaller distance to the row's
// parallels (the poles bound none).
std::int32_t FindRow(const EdgeTables& e, double z, std::int32_t guess, int steps, double* room)
{
    std::int32_t k = guess;
    for (int s = 0; s < steps; ++s) {
        const auto at = static_cast<std::size_t>(k);
        double nearest = 2.0;
        if (k > 0) {
            const double north = z - e.parallel_sin[at];
            if (north > MARGIN) {
                --k;
                continue;
            }
            if (!(north < -MARGIN))
                return -1;
            nearest = -north;
        }
        if (k < RELIEF_ROWS - 1) {
            const double south = z - e.parallel_sin[at + 1];
            if (south < -MARGIN) {
                ++k;
                continue;
            }
            if (!(south > MARGIN))
                return -1;
            nearest = std::min(nearest, south);
        }
        *room = nearest;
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
    const auto last = static_cast<std::size_t>(f.width - 1);
    // The column nearest the centre: X rises with the column, so |X| falls up to it and
    // rises after it.
    const std::size_t middle = [&] {
        const std::size_t m = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), 0.0) - xs.begin());
        if (m > last)
            return last;
        return m > 0 && std::fabs(xs[m - 1]) < std::fabs(xs[m]) ? m - 1 : m;
    }();

    // Byte offsets within the relief image of the texels of one row, and the pixels' points
    // (w, the height out of the screen; z, the body frame's north; bx and by its equator).
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(f.width));
    std::vector<double> ws(xs.size()), zs(xs.size()), bxs(xs.size()), bys(xs.size());
    // Where a texel spans several pixels, a pixel far enough from its cell's edges vouches
    // for its neighbours.
    const bool skips = f.r * DegToRad(360.0 / RELIEF_COLUMNS) > 2.0;
    std::uint32_t* out = MapPixels.data();
    for (std::int64_t row = 0; row < f.height; ++row, out += f.width) {
        const double Y = (f.cy - static_cast<double>(f.top + row)) / f.r;
        const auto on_globe = [&](std::size_t i) { return std::sqrt(xs[i] * xs[i] + Y * Y) <= 1.0; };
        // The inverse's own test, which holds on one run of columns around the middle.
        if (!on_globe(middle)) {
            std::fill_n(out, f.width, MAP_BACKGROUND_PIXEL);
            continue;
        }
        std::size_t a = 0, b = middle;  // first on the globe in [a, b]
        while (a < b) {
            const std::size_t m = a + (b - a) / 2;
            if (on_globe(m))
                b = m;
            else
                a = m + 1;
        }
        const std::size_t first = a;
        a = middle;
        b = last;  // last on the globe in [a, b]
        while (a < b) {
            const std::size_t m = b - (b - a) / 2;
            if (on_globe(m))
                a = m;
            else
                b = m - 1;
        }
        const std::size_t end = a + 1;
        std::fill(out, out + first, MAP_BACKGROUND_PIXEL);
        std::fill(out + end, out + f.width, MAP_BACKGROUND_PIXEL);

        // The arithmetic of the row's pixels first, in a loop without branches that the
        // compiler can vectorize; the searches then only read it.
        for (std::size_t i = first; i < end; ++i) {
            const double X = xs[i];
            const double rho = std::sqrt(X * X + Y * Y);
            const double w = std::sqrt(std::max(0.0, (1.0 - rho) * (1.0 + rho)));
            const double xp = w * cp - Y * sp;
            ws[i] = w;
            zs[i] = w * sp + Y * cp;
            bxs[i] = xp * cl - X * sl;
            bys[i] = xp * sl + X * cl;
        }
        std::int32_t col = -1;
        std::int32_t texel_row = 0;
        std::int32_t col_step = 0;
        std::int32_t row_step = 0;
        for (std::size_t i = first; i < end;) {
            const double X = xs[i];
            const double w = ws[i];
            const double z = zs[i];
            const double bx = bxs[i];
            const double by = bys[i];
            double column_room = 0;
            double row_room = 0;
            // Looked for where the last step of the row points.
            std::int32_t j = -2;
            if (col >= 0) {
                // Mostly the guess is the cell: its two tests here, the search only when not.
                const auto g = static_cast<std::size_t>((col + col_step + RELIEF_COLUMNS) % RELIEF_COLUMNS);
                const double west = by * e.meridian_cos[g] - bx * e.meridian_sin[g];
                const double east = by * e.meridian_cos[g + 1] - bx * e.meridian_sin[g + 1];
                if (west > MARGIN && east < -MARGIN) {
                    j = static_cast<std::int32_t>(g);
                    column_room = std::min(west, -east);
                } else {
                    j = FindColumn(e, bx, by, static_cast<std::int32_t>(g), NEAR_STEPS, &column_room);
                }
            }
            if (j == -2)
                j = FindColumn(e, bx, by, GridColumn(RadToDeg(std::atan2(by, bx)), RELIEF_COLUMNS), 3, &column_room);
            std::int32_t k = -2;
            if (col >= 0) {
                const std::int32_t g = std::clamp(texel_row + row_step, 0, RELIEF_ROWS - 1);
                const auto at = static_cast<std::size_t>(g);
                const double north = g > 0 ? e.parallel_sin[at] - z : 2.0;
                const double south = g < RELIEF_ROWS - 1 ? z - e.parallel_sin[at + 1] : 2.0;
                if (north > MARGIN && south > MARGIN) {
                    k = g;
                    row_room = std::min(north, south);
                } else {
                    k = FindRow(e, z, g, NEAR_STEPS, &row_room);
                }
            }
            if (k == -2)
                k = FindRow(e, z, GridRow(RadToDeg(std::asin(std::clamp(z, -1.0, 1.0))), RELIEF_ROWS), 3, &row_room);
            double room = std::min(column_room, row_room);
            if (j < 0 || k < 0 || (X == 0.0 && Y == 0.0)) {
                const GeoHit hit = GlobeInverse(X, Y, View.centre_lon, View.centre_lat);
                j = GridColumn(hit.point.lon, RELIEF_COLUMNS);
                k = GridRow(hit.point.lat, RELIEF_ROWS);
                room = 0;
            }
            if (col >= 0) {
                col_step = (j - col + RELIEF_COLUMNS + RELIEF_COLUMNS / 2) % RELIEF_COLUMNS - RELIEF_COLUMNS / 2;
                row_step = k - texel_row;
            }
            col = j;
            texel_row = k;
            const std::int64_t texel = std::int64_t{k} * RELIEF_ROW_STRIDE + std::int64_t{j} * 3;
            offsets[i] = texel;
            ++i;
            // Along the row a meridian plane's distance changes by at most (1 + q) / r a
            // pixel and z by |sin(phi0)| q / r, q = |X| / w (which rises with |X|, so its
            // largest value over a run is at one of its ends): the columns that cannot reach
            // an edge within the margin show the same texel.
            if (!skips || i >= end || !(w > 0.0))
                continue;
            const double column_reach = 0.99 * (column_room - 2.0 * MARGIN) * f.r;
            const double row_reach = 0.99 * (row_room - 2.0 * MARGIN) * f.r;
            if (!(column_reach > 2.0) || !(row_reach > 0.0) || room == 0.0)
                continue;
            std::size_t n = std::min(end - i, static_cast<std::size_t>(column_reach * w / (w + std::fabs(X))));
            while (n > 0) {
                const double we = ws[i + n - 1];
                const double q = std::max(std::fabs(X), std::fabs(xs[i + n - 1])) / std::min(w, we);
                const double row_slope = std::fabs(sp) * q;
                const auto count = static_cast<double>(n);
                if (we > 0.0 && count * (1.0 + q) <= column_reach && count * row_slope <= row_reach)
                    break;
                if (!(we > 0.0)) {
                    n /= 2;
                    continue;
                }
                // Below count - 1 before the conversion, which a huge quotient would overflow.
                const double most =
                    std::min({column_reach / (1.0 + q), row_slope > 0.0 ? row_reach / row_slope : count, count - 1.0});
                n = static_cast<std::size_t>(most);
            }
            if (n > 0) {
                std::fill_n(offsets.data() + i, n, texel);
                i += n;
                col_step = 0;
                row_step = 0;
            }
        }
        // The reads apart from the arithmetic, so that many of them are under way at once:
        // at low zoom nearly every pixel's texel is a cache miss of its own.
        for (std::size_t i = first; i < end; ++i) {
            const std::uint8_t* const t = relief + offsets[i];
            out[i] = (std::uint32_t{t[0]} << 16) | (std::uint32_t{t[1]} << 8) | t[2];
        }
    }
    MapDirty = false;
}
