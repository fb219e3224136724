#include "render/globe_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#if !defined(__GNUC__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

#include "render/map_light.h"
#include "render/map_raster.h"
#include "terrain/datasets.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/sphere.h"
#include "terrain/window_state.h"

GlobeRasterPlatform GlobeRasterHooks = {nullptr};

namespace {

// Without asin and atan2 per pixel: a pixel's point on the sphere is (X, Y, w) with
// w = sqrt(1 - rho^2), turned into the body frame by the centre's rotation. Its cell column
// lies between the two meridian planes whose signed distances have the signs of a cell, its
// row between the two parallels whose sines z lies between, each looked for from the last
// pixel's cell. These tests stand for the inverse's own only where the distance exceeds
// MARGIN: both computations err by about 1e-15 there (w from the same rho the inverse
// takes), and the inverse's edges are those of the grids to 1e-13 degrees. Within the
// margin the pixel is GlobeInverse's itself, so every pixel is what that says.
constexpr double MARGIN = 1e-11;
// A search that has not found the cell after this many steps guesses it from the angles.
constexpr int NEAR_STEPS = 6;
// Zoomed in, a pixel whose cell is known vouches for the pixels up to where the row next
// comes within 2 x MARGIN of one of the cell's edges, and the pixel there is tested as any.
// Only where w is at least this: nearer the limb w's error from rho's rounding grows as
// 1e-16 / w and could reach the margin.
constexpr double RUN_LEAST_W = 1e-3;
// Cells wider than this many pixels are crossed in runs; narrower ones pixel by pixel.
constexpr double RUN_PIXELS = 4.0;

struct EdgeTables {
    std::int32_t columns = 0, rows = 0;
    // Meridian j at -180 + j x 360 / columns degrees, j = 0 ... columns.
    std::vector<double> meridian_cos, meridian_sin;
    // The sine of parallel k at 90 - k x 180 / rows degrees, k = 0 ... rows.
    std::vector<double> parallel_sin;
};

EdgeTables MakeEdges(std::int32_t columns, std::int32_t rows)
{
    EdgeTables t;
    t.columns = columns;
    t.rows = rows;
    t.meridian_cos.resize(static_cast<std::size_t>(columns) + 1);
    t.meridian_sin.resize(static_cast<std::size_t>(columns) + 1);
    for (std::int32_t j = 0; j <= columns; ++j) {
        const double m = DegToRad(-180.0 + j * (360.0 / columns));
        t.meridian_cos[static_cast<std::size_t>(j)] = std::cos(m);
        t.meridian_sin[static_cast<std::size_t>(j)] = std::sin(m);
    }
    t.parallel_sin.resize(static_cast<std::size_t>(rows) + 1);
    for (std::int32_t k = 0; k <= rows; ++k)
        t.parallel_sin[static_cast<std::size_t>(k)] = std::sin(DegToRad(90.0 - k * (180.0 / rows)));
    return t;
}

const EdgeTables& ReliefEdges()
{
    static const EdgeTables tables = MakeEdges(RELIEF_COLUMNS, RELIEF_ROWS);
    return tables;
}

const EdgeTables& ElevationEdges()
{
    static const EdgeTables tables = MakeEdges(ELEVATION_COLUMNS, ELEVATION_ROWS);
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
            j = j == 0 ? e.columns - 1 : j - 1;
            continue;
        }
        if (!(west > MARGIN))
            return -1;
        const double east = by * e.meridian_cos[at + 1] - bx * e.meridian_sin[at + 1];
        if (east > MARGIN) {
            j = j == e.columns - 1 ? 0 : j + 1;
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
        if (k < e.rows - 1) {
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

// What every row of a rebuild shares; read only while the rows are rastered.
struct GlobeSetup {
    GlobeFrame f;
    double centre_lon, centre_lat;
    double sp, cp, sl, cl;
    // X of every column, as the inverse computes it for the pixel.
    std::vector<double> xs;
    // The column nearest the centre: X rises with the column, so |X| falls up to it and rises
    // after it.
    std::size_t middle, last;
    // The first column whose X is 0 or more (width when none): z is monotone along a row on
    // either side of it.
    std::size_t zero;
    const std::uint8_t* relief;
    // Whether the kept light of the cells applies.
    bool light;
};

struct SpherePoint {
    double w, z, bx, by;
};

// The point of the pixel at (X, Y) (w, the height out of the screen; z, the body frame's
// north; bx and by its equator). The same arithmetic as the row's pass, in one place.
SpherePoint PointOf(const GlobeSetup& s, double X, double Y)
{
    const double rho = std::sqrt(X * X + Y * Y);
    const double w = std::sqrt(std::max(0.0, (1.0 - rho) * (1.0 + rho)));
    const double xp = w * s.cp - Y * s.sp;
    return {w, w * s.sp + Y * s.cp, xp * s.cl - X * s.sl, xp * s.sl + X * s.cl};
}

// One of a cell's four bounds along a row as a function of X: sigma (alpha w + beta X +
// gamma), w = sqrt(s2 - X^2), positive inside the cell. It is concave where sigma alpha >= 0
// and convex otherwise, so over an interval it is least at an end or, when convex, at its one
// stationary point.
struct Bound {
    double sigma, alpha, beta, gamma;
};

// The least X above from where the bound equals level (a root of the squared equation,
// which holds every root of the bound's own), infinity when there is none.
double NextLevel(const Bound& b, double s2, double from, double level)
{
    const double p = b.sigma * level - b.gamma;  // alpha w = p - beta X
    constexpr double NONE = std::numeric_limits<double>::infinity();
    if (b.alpha == 0.0) {
        if (b.beta == 0.0)
            return NONE;
        const double x = p / b.beta;
        return x > from ? x : NONE;
    }
    const double a2 = b.alpha * b.alpha + b.beta * b.beta;
    const double disc = a2 * s2 - p * p;
    if (!(disc >= 0.0))
        return NONE;
    const double root = std::fabs(b.alpha) * std::sqrt(disc);
    const double inverse = 1.0 / a2;
    const double low = (p * b.beta - root) * inverse;
    const double high = (p * b.beta + root) * inverse;
    if (low > from)
        return low;
    return high > from ? high : NONE;
}

// Whether a convex bound stays at level or more between a and e (the ends apart, which the
// caller tests). Its least value over the whole row, at X = sign(alpha) beta sqrt(s2) / n with
// n = sqrt(alpha^2 + beta^2), is sigma (sign(alpha) sqrt(s2) n + gamma).
bool ConvexHolds(const Bound& b, double root_s2, double a, double e, double level)
{
    if (b.sigma * b.alpha >= 0.0)
        return true;
    const double n = std::sqrt(b.alpha * b.alpha + b.beta * b.beta);
    const double sign = b.alpha > 0.0 ? 1.0 : -1.0;
    if (b.sigma * (sign * root_s2 * n + b.gamma) >= level)
        return true;
    const double x = sign * b.beta * root_s2 / n;
    return !(x > a && x < e);
}

// Pixels a ... b of a row and what they share: a cell, a grid column or a grid row; -1 where
// nothing vouches for them.
struct Span {
    std::size_t a, b;
    std::int32_t v;
    bool operator==(const Span& o) const { return a == o.a && b == o.b && v == o.v; }
};

// Appends pixels a ... b with v, joined to the last span when that has v too and ends at a - 1.
void Emit(std::vector<Span>& out, std::size_t a, std::size_t b, std::int32_t v)
{
    if (!out.empty() && out.back().v == v && out.back().b + 1 == a)
        out.back().b = b;
    else
        out.push_back({a, b, v});
}

// The cells of one grid along the row being rastered and along the row above it, when the
// same thread rastered that one.
struct GridCells {
    std::vector<std::int32_t> now, above;
    std::int64_t above_row = -2;
    std::size_t above_first = 0, above_end = 0;
    // Zoomed in, the grid column of the pixels strip_first ... strip_end - 1 of the rows after
    // a band's first (strip_row) up to strip_last, where the band's strips vouch for it.
    std::vector<Span> strips;
    std::int64_t strip_row = -1, strip_last = -1;
    std::size_t strip_first = 0, strip_end = 0;
    // In those rows: the grid rows along the row; and its cells, and the row above's, each
    // span as long as it can be, so that two rows' cells are the same when their spans are.
    std::vector<Span> row_spans, row_spans_above, spans, spans_above;
    std::int64_t spans_row = -1;  // the row whose cells spans holds
    std::int64_t rows_row = -1;   // the row whose grid rows row_spans holds
    // A row whose pixels are the row above's but these.
    std::vector<Span> patches;
    // The cells of the pixels in a failed strip, one pixel a span.
    std::vector<Span> loose;
    std::int64_t patch_row = -1;
};

struct RowScratch {
    // For a piece of a row where cells are narrow, from its first pixel: their points in the
    // body frame; the sines and cosines (up to a common factor) of their longitudes, then of
    // their latitudes; and those angles estimated.
    std::vector<double> bxs, bys, zs;
    std::vector<float> sines, cosines, angles;
    GridCells relief, light;
    explicit RowScratch(std::size_t width)
        : bxs(width), bys(width), zs(width), sines(2 * width), cosines(2 * width), angles(2 * width)
    {
        for (GridCells* g : {&relief, &light}) {
            g->now.resize(width);
            g->above.resize(width);
        }
    }
};

// What the runs of one row share.
struct RunRow {
    double Y, s2, root_s2;
    // Runs end where w falls below RUN_LEAST_W.
    double run_limit;
    // The range of z over the part of the row where runs may lie.
    double z_least, z_most;
    // The pixel at the centre, which the inverse names the centre itself (end when none).
    std::size_t centre;
};

constexpr double LEVEL = 2.0 * MARGIN;

// A cell's bounds along a row: its west meridian's plane, its east one's (both
// u sin(lambda0 - m) + X cos(lambda0 - m), u = w cos(phi0) - Y sin(phi0)) and its parallels
// (z = w sin(phi0) + Y cos(phi0) against their sines), but those that hold beyond LEVEL all
// along the row.
struct CellBounds {
    Bound bounds[4];
    int count;
    std::size_t west;  // the west meridian
    bool test_north, test_south;
    double north, south;
};

CellBounds BoundsOf(const GlobeSetup& s, const EdgeTables& e, const RunRow& rr, std::int32_t j, std::int32_t k)
{
    CellBounds cb;
    cb.count = 0;
    cb.west = static_cast<std::size_t>(j);
    for (int side = 0; side < 2; ++side) {
        const std::size_t m = cb.west + static_cast<std::size_t>(side);
        const double S = s.sl * e.meridian_cos[m] - s.cl * e.meridian_sin[m];
        const double C = s.cl * e.meridian_cos[m] + s.sl * e.meridian_sin[m];
        cb.bounds[cb.count++] = {side == 0 ? 1.0 : -1.0, s.cp * S, C, -rr.Y * s.sp * S};
    }
    cb.north = k > 0 ? e.parallel_sin[static_cast<std::size_t>(k)] : 2.0;
    cb.south = k < e.rows - 1 ? e.parallel_sin[static_cast<std::size_t>(k) + 1] : -2.0;
    cb.test_north = k > 0 && !(cb.north - rr.z_most >= LEVEL);
    cb.test_south = k < e.rows - 1 && !(rr.z_least - cb.south >= LEVEL);
    if (cb.test_north)
        cb.bounds[cb.count++] = {-1.0, s.sp, 0.0, rr.Y * s.cp - cb.north};
    if (cb.test_south)
        cb.bounds[cb.count++] = {1.0, s.sp, 0.0, rr.Y * s.cp - cb.south};
    return cb;
}

// Whether the cell's bounds hold beyond LEVEL at X. Its point with w from s2 rather than rho:
// within 1e-13 of the pixel's own where w is at least RUN_LEAST_W, far inside the margin, for
// one square root less.
bool HoldsAt(const GlobeSetup& s, const EdgeTables& e, const RunRow& rr, const CellBounds& cb, double X)
{
    const double w = std::sqrt(std::max(0.0, rr.s2 - X * X));
    if (!(w >= RUN_LEAST_W))
        return false;
    const double xp = w * s.cp - rr.Y * s.sp;
    const double bx = xp * s.cl - X * s.sl;
    const double by = xp * s.sl + X * s.cl;
    const double z = w * s.sp + rr.Y * s.cp;
    return by * e.meridian_cos[cb.west] - bx * e.meridian_sin[cb.west] >= LEVEL &&
           by * e.meridian_cos[cb.west + 1] - bx * e.meridian_sin[cb.west + 1] <= -LEVEL &&
           (!cb.test_north || cb.north - z >= LEVEL) && (!cb.test_south || z - cb.south >= LEVEL);
}

// Whether the bounds, holding at a and at e, hold between them (only a convex one can fail).
bool HoldsBetween(const RunRow& rr, const CellBounds& cb, double a, double e)
{
    for (int b = 0; b < cb.count; ++b)
        if (!ConvexHolds(cb.bounds[b], rr.root_s2, a, e, LEVEL))
            return false;
    return true;
}

// atan(t) for t in [0, 1], within 2e-8 (Abramowitz and Stegun 4.4.49) and the float's own
// rounding: only a guess at a pixel's cell, which the plane tests then confirm, so in single
// precision, four to a vector register.
float AtanOfUnit(float t)
{
    const float q = t * t;
    return t *
           (0.9999993329f +
            q * (-0.3332985605f +
                 q * (0.1994653599f +
                      q * (-0.1390853351f +
                           q * (0.0964200441f + q * (-0.0559098861f + q * (0.0218612288f + q * -0.0040540580f)))))));
}

// atan2(y, x) within a few 1e-7, without branches, so that a loop of it runs in vector
// registers; 0 at the origin. Within -pi ... pi, as atan2.
float RoughAtan2(float y, float x)
{
    constexpr float HALF_PI = static_cast<float>(0.5 * PI);
    constexpr float FULL_PI = static_cast<float>(PI);
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float t = std::min(ax, ay) / std::max(std::max(ax, ay), std::numeric_limits<float>::min());
    const float a = AtanOfUnit(t);
    const float octant = ay > ax ? HALF_PI - a : a;
    const float half = x < 0.0f ? FULL_PI - octant : octant;
    return std::copysign(half, y);
}

// For every pixel first ... end - 1 of the row at Y (at index i - first of the scratch): its
// point, and its estimated longitude and latitude. Loops without branches, which the
// compiler vectorizes; the estimate in the last is its only call, so that it is inlined there.
void RowPoints(const GlobeSetup& s, double Y, std::size_t first, std::size_t end, RowScratch& sc)
{
    const double cp = s.cp, sp = s.sp, cl = s.cl, sl = s.sl;
    const double* const xs = s.xs.data();
    const std::size_t n = end - first;
    double* const bxs = sc.bxs.data();
    double* const bys = sc.bys.data();
    double* const zs = sc.zs.data();
    // Longitudes first, from by and bx; then latitudes, from z and the distance from the axis.
    float* const sines = sc.sines.data();
    float* const cosines = sc.cosines.data();
    for (std::size_t i = 0; i < n; ++i) {
        const double X = xs[first + i];
        const double rho = std::sqrt(X * X + Y * Y);
        const double w = std::sqrt(std::max(0.0, (1.0 - rho) * (1.0 + rho)));
        const double xp = w * cp - Y * sp;
        const double bx = xp * cl - X * sl;
        const double by = xp * sl + X * cl;
        bxs[i] = bx;
        bys[i] = by;
        zs[i] = w * sp + Y * cp;
    }
    for (std::size_t i = 0; i < n; ++i) {
        sines[i] = static_cast<float>(bys[i]);
        cosines[i] = static_cast<float>(bxs[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        sines[n + i] = static_cast<float>(zs[i]);
        cosines[n + i] = std::sqrt(static_cast<float>(bxs[i] * bxs[i] + bys[i] * bys[i]));
    }
    float* const angles = sc.angles.data();
    for (std::size_t i = 0; i < 2 * n; ++i)
        angles[i] = RoughAtan2(sines[i], cosines[i]);
}

// Asks for the cache line at p, which a read a little later wants.
void Prefetch(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#elif defined(_M_X64) || defined(_M_IX86)
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
    static_cast<void>(p);
#endif
}

// The cell of a pixel whose guess failed: searched from the guess, then from its angles, and
// the inverse's own where a test falls within the margin or the pixel is the centre.
std::int32_t SearchCell(const GlobeSetup& s, const EdgeTables& e, double X, double Y, double bx, double by, double z,
                        std::int32_t j, std::int32_t k, bool centre)
{
    double room = 0;
    j = FindColumn(e, bx, by, j, NEAR_STEPS, &room);
    if (j == -2)
        j = FindColumn(e, bx, by, GridColumn(RadToDeg(std::atan2(by, bx)), e.columns), 3, &room);
    k = FindRow(e, z, k, NEAR_STEPS, &room);
    if (k == -2)
        k = FindRow(e, z, GridRow(RadToDeg(std::asin(std::clamp(z, -1.0, 1.0))), e.rows), 3, &room);
    if (j < 0 || k < 0 || centre) {
        const GeoHit hit = GlobeInverse(X, Y, s.centre_lon, s.centre_lat);
        j = GridColumn(hit.point.lon, e.columns);
        k = GridRow(hit.point.lat, e.rows);
    }
    return k * e.columns + j;
}

// The cells of the pixels of a row where a cell is narrower than a few pixels: each pixel's
// guess confirmed by its four tests, searched from there when they fail.
void PixelCells(const GlobeSetup& s, const EdgeTables& e, double Y, std::size_t first, std::size_t end,
                std::size_t centre, const RowScratch& sc, std::int32_t* cells, const std::uint8_t* texels)
{
    const double* const mc = e.meridian_cos.data();
    const double* const ms = e.meridian_sin.data();
    const double* const ps = e.parallel_sin.data();
    const std::int32_t last_column = e.columns - 1;
    const std::int32_t last_row = e.rows - 1;
    // The angles, -pi ... pi and -pi/2 ... pi/2 (the estimate stays within them), as cell
    // coordinates from 0 to columns and rows.
    constexpr float FLOAT_PI = static_cast<float>(PI);
    const auto column_scale = static_cast<float>(e.columns / (2.0 * PI));
    const auto row_scale = static_cast<float>(e.rows / PI);
    const std::size_t n = end - first;
    const double* const bx = sc.bxs.data();
    const double* const by = sc.bys.data();
    const double* const z = sc.zs.data();
    const float* const lon = sc.angles.data();
    const float* const lat = sc.angles.data() + n;
    for (std::size_t p = 0; p < n; ++p) {
        std::int32_t j = std::clamp(static_cast<std::int32_t>((lon[p] + FLOAT_PI) * column_scale), 0, last_column);
        std::int32_t k = std::clamp(static_cast<std::int32_t>((0.5f * FLOAT_PI - lat[p]) * row_scale), 0, last_row);
        const auto g = static_cast<std::size_t>(j);
        const auto h = static_cast<std::size_t>(k);
        const double west = by[p] * mc[g] - bx[p] * ms[g];
        const double east = by[p] * mc[g + 1] - bx[p] * ms[g + 1];
        const double north = k > 0 ? ps[h] - z[p] : 2.0;
        const double south = k < last_row ? z[p] - ps[h + 1] : 2.0;
        const std::size_t i = first + p;
        if (west > MARGIN && east < -MARGIN && north > MARGIN && south > MARGIN && i != centre) {
            cells[i] = k * e.columns + j;
            // Zoomed out, nearly every pixel's texel is a cache miss of its own: asked for
            // here, it is on its way while the rest of the row is worked out.
            if (texels != nullptr)
                Prefetch(texels + static_cast<std::size_t>(k) * RELIEF_ROW_STRIDE + static_cast<std::size_t>(j) * 3);
            continue;
        }
        cells[i] = SearchCell(s, e, s.xs[i], Y, bx[p], by[p], z[p], j, k, i == centre);
    }
}

double RowY(const GlobeSetup& s, std::int64_t row)
{
    return (s.f.cy - static_cast<double>(s.f.top + row)) / s.f.r;
}

// A rectangle of pixel centres, X0 ... X1 by Y1 ... Y0, and w = sqrt(1 - X^2 - Y^2) at its
// corners.
struct Strip {
    double X0, X1, Y0, Y1;
    double w[2][2];  // [x][y]
};

// Whether meridian m's plane holds beyond LEVEL over the strip, on the side sigma says (1:
// the cell is east of it, -1: west). Its signed distance is a X + b Y + c w, and w is concave
// over the disc: a concave distance (c >= 0) is least at a corner, and a convex one is at
// least its tangent plane at the strip's centre, which is least at a corner.
bool MeridianHolds(const GlobeSetup& s, const EdgeTables& e, std::size_t m, double sigma, const Strip& st)
{
    const double S = s.sl * e.meridian_cos[m] - s.cl * e.meridian_sin[m];
    const double C = s.cl * e.meridian_cos[m] + s.sl * e.meridian_sin[m];
    const double a = sigma * C;
    const double b = -sigma * s.sp * S;
    const double c = sigma * s.cp * S;
    if (c >= 0.0) {
        return a * st.X0 + b * st.Y0 + c * st.w[0][0] >= LEVEL && a * st.X1 + b * st.Y0 + c * st.w[1][0] >= LEVEL &&
               a * st.X0 + b * st.Y1 + c * st.w[0][1] >= LEVEL && a * st.X1 + b * st.Y1 + c * st.w[1][1] >= LEVEL;
    }
    const double xc = 0.5 * (st.X0 + st.X1);
    const double yc = 0.5 * (st.Y0 + st.Y1);
    // At least the corners' least w: the disc where w is that much is convex.
    const double wc = std::sqrt(std::max(0.0, 1.0 - xc * xc - yc * yc));
    const double gx = a - c * xc / wc;
    const double gy = b - c * yc / wc;
    return a * xc + b * yc + c * wc - std::fabs(gx) * 0.5 * (st.X1 - st.X0) - std::fabs(gy) * 0.5 * (st.Y0 - st.Y1) >=
           LEVEL;
}

// For the rows after `row` up to band_last: the column of every pixel of each run of one
// column in this row's cells, where its two meridians hold beyond LEVEL over the run's
// rectangle through those rows. Meridians are near upright when zoomed in, so such a strip
// mostly holds through the band, where a cell's parallels cross the rows every few of them.
void BuildStrips(const GlobeSetup& s, const EdgeTables& e, std::int64_t row, std::int64_t band_last, std::size_t first,
                 std::size_t end, const std::int32_t* cells, GridCells& grid)
{
    grid.strip_row = row;
    grid.strip_last = band_last;
    grid.strip_first = first;
    grid.strip_end = end;
    grid.strips.clear();
    const double Y0 = RowY(s, row + 1);
    const double Y1 = RowY(s, band_last);
    const auto w_at = [](double X, double Y) { return std::sqrt(std::max(0.0, 1.0 - X * X - Y * Y)); };
    const auto holds = [&](std::size_t a, std::size_t b, std::int32_t j) {
        Strip st;
        st.X0 = s.xs[a];
        st.X1 = s.xs[b];
        st.Y0 = Y0;
        st.Y1 = Y1;
        st.w[0][0] = w_at(st.X0, Y0);
        st.w[1][0] = w_at(st.X1, Y0);
        st.w[0][1] = w_at(st.X0, Y1);
        st.w[1][1] = w_at(st.X1, Y1);
        // Away from the limb, where w's rounding stays far inside the margin; the disc
        // where it holds is convex, so the whole strip is in it and on the globe.
        return st.w[0][0] >= RUN_LEAST_W && st.w[1][0] >= RUN_LEAST_W && st.w[0][1] >= RUN_LEAST_W &&
               st.w[1][1] >= RUN_LEAST_W && MeridianHolds(s, e, static_cast<std::size_t>(j), 1.0, st) &&
               MeridianHolds(s, e, static_cast<std::size_t>(j) + 1, -1.0, st);
    };
    for (std::size_t a = first; a < end;) {
        const std::int32_t j = cells[a] % e.columns;
        std::size_t b = a;
        // The column changes only where the cell does.
        for (std::int32_t c = cells[a]; b + 1 < end && (cells[b + 1] == c || cells[b + 1] % e.columns == j);)
            c = cells[++b];
        if (holds(a, b, j)) {
            Emit(grid.strips, a, b, j);
        } else if (b >= a + 2 && holds(a + 1, b - 1, j)) {
            // Mostly a meridian crosses an end pixel of the run in a later row.
            Emit(grid.strips, a, a, -1);
            Emit(grid.strips, a + 1, b - 1, j);
            Emit(grid.strips, b, b, -1);
        } else {
            Emit(grid.strips, a, b, -1);
        }
        a = b + 1;
    }
}

// What the grid rows of a row that strips cover share.
struct RowSpan {
    const GlobeSetup* s;
    const EdgeTables* e;
    double Y, s2;
    std::int32_t guess;
    std::vector<Span>* out;
};

// The grid row of pixel i where its parallels hold beyond LEVEL, else -1.
std::int32_t VouchedRow(RowSpan& rs, std::size_t i)
{
    const GlobeSetup& s = *rs.s;
    const double X = s.xs[i];
    const double w = std::sqrt(std::max(0.0, rs.s2 - X * X));
    if (!(w >= RUN_LEAST_W))
        return -1;
    const double z = w * s.sp + rs.Y * s.cp;
    double room = 0;
    std::int32_t k = FindRow(*rs.e, z, rs.guess, NEAR_STEPS, &room);
    if (k == -2)
        k = FindRow(*rs.e, z, GridRow(RadToDeg(std::asin(std::clamp(z, -1.0, 1.0))), rs.e->rows), 3, &room);
    if (k >= 0)
        rs.guess = k;
    return k >= 0 && room >= LEVEL ? k : -1;
}

// Emits the grid rows of pixels lo ... hi - 1, where those of lo and hi are known (-1: not
// vouched for): where z is monotone along the row, two pixels in one grid row, beyond LEVEL
// from its parallels, vouch for every pixel between them.
void SpanRows(RowSpan& rs, std::size_t lo, std::int32_t k_lo, std::size_t hi, std::int32_t k_hi)
{
    for (;;) {
        if (hi == lo + 1 || (k_lo >= 0 && k_lo == k_hi)) {
            Emit(*rs.out, lo, hi - 1, k_lo);
            return;
        }
        // An end that vouches for nothing: its neighbour is the end.
        if (k_lo < 0) {
            Emit(*rs.out, lo, lo, -1);
            ++lo;
            k_lo = VouchedRow(rs, lo);
            continue;
        }
        if (k_hi < 0) {
            std::size_t h = hi - 1;
            std::int32_t k = VouchedRow(rs, h);
            while (k < 0 && h > lo + 1)
                k = VouchedRow(rs, --h);
            SpanRows(rs, lo, k_lo, h, k);
            Emit(*rs.out, h, h, k);
            if (h + 1 < hi)
                Emit(*rs.out, h + 1, hi - 1, -1);
            return;
        }
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::int32_t k_mid = VouchedRow(rs, mid);
        SpanRows(rs, lo, k_lo, mid, k_mid);
        lo = mid;
        k_lo = k_mid;
    }
}

// The grid rows along pixels lo ... hi, where z is monotone, into rs.out.
void SideRows(RowSpan& rs, std::size_t lo, std::size_t hi)
{
    const std::int32_t k_lo = VouchedRow(rs, lo);
    if (hi == lo) {
        Emit(*rs.out, lo, lo, k_lo);
        return;
    }
    const std::int32_t k_hi = VouchedRow(rs, hi);
    SpanRows(rs, lo, k_lo, hi, k_hi);
    Emit(*rs.out, hi, hi, k_hi);
}

// The grid rows of a row after a band's first, as spans, into grid.row_spans: found along
// each side of X = 0 (where z is monotone) by halving, guessed from the row above, whose cells
// are grid.now.
void StripRows(const GlobeSetup& s, const EdgeTables& e, double Y, std::size_t first, std::size_t end, GridCells& grid)
{
    std::vector<Span>& rows = grid.row_spans;
    rows.clear();
    RowSpan rs{&s, &e, Y, 1.0 - Y * Y, 0, &rows};
    const std::int32_t* const above = grid.now.data();
    const auto above_at = [&](std::size_t i) { return above[std::clamp(i, grid.above_first, grid.above_end - 1)]; };
    const std::size_t zero = std::clamp(s.zero, first, end);
    if (first < zero) {
        rs.guess = above_at(first) / e.columns;
        SideRows(rs, first, zero - 1);
    }
    if (zero < end) {
        rs.guess = above_at(zero) / e.columns;
        SideRows(rs, zero, end - 1);
    }
}

// The cells of that row, as spans, into grid.spans: the strips give most pixels' column and
// grid.row_spans their grid row; the pixels that neither vouches for are tested on their own,
// guessed from the row above.
void StripSpans(const GlobeSetup& s, const EdgeTables& e, double Y, std::size_t first, std::size_t end, GridCells& grid)
{
    const std::vector<Span>& rows = grid.row_spans;
    const std::int32_t* const above = grid.now.data();
    const auto above_at = [&](std::size_t i) { return above[std::clamp(i, grid.above_first, grid.above_end - 1)]; };
    std::vector<Span>& out = grid.spans;
    out.clear();
    const std::size_t centre = Y == 0.0 && s.xs[s.middle] == 0.0 ? s.middle : end;
    std::size_t si = 0;
    std::size_t ri = 0;
    for (std::size_t i = first; i < end;) {
        std::int32_t j = -1;
        std::size_t j_end = end - 1;
        if (i < grid.strip_first) {
            j_end = std::min(end, grid.strip_first) - 1;
        } else if (i < grid.strip_end) {
            while (grid.strips[si].b < i)
                ++si;
            j = grid.strips[si].v;
            j_end = std::min(grid.strips[si].b, end - 1);
        }
        while (rows[ri].b < i)
            ++ri;
        const std::int32_t k = rows[ri].v;
        const std::size_t b = std::min(j_end, rows[ri].b);
        if (j >= 0 && k >= 0 && !(centre >= i && centre <= b)) {
            Emit(out, i, b, k * e.columns + j);
        } else {
            for (std::size_t p = i; p <= b; ++p) {
                if (j >= 0 && k >= 0 && p != centre) {
                    Emit(out, p, p, k * e.columns + j);
                    continue;
                }
                const std::int32_t near = above_at(p);
                const SpherePoint pt = PointOf(s, s.xs[p], Y);
                Emit(out, p, p,
                     SearchCell(s, e, s.xs[p], Y, pt.bx, pt.by, pt.z, j >= 0 ? j : near % e.columns,
                                k >= 0 ? k : near / e.columns, p == centre));
            }
        }
        i = b + 1;
    }
}

// The row's cells into grid.now, where they hold the row above's, and the pixels changed into
// grid.patches: in the strips that hold, the two rows' cells differ only where their grid rows
// (grid.row_spans and grid.row_spans_above, both over the same pixels) do, as a parallel lies
// between them; the failed strips' pixels are those of grid.loose.
void PatchCells(const EdgeTables& e, GridCells& grid)
{
    const std::vector<Span>& now = grid.row_spans;
    const std::vector<Span>& above = grid.row_spans_above;
    grid.patches.clear();
    std::int32_t* const cells = grid.now.data();
    std::size_t n = 0, a = 0, si = 0;
    for (std::size_t p = now.front().a; n < now.size();) {
        const std::size_t b = std::min(now[n].b, above[a].b);
        for (std::size_t q = p; q <= b && now[n].v != above[a].v;) {
            while (grid.strips[si].b < q)
                ++si;
            const Span& st = grid.strips[si];
            const std::size_t last = std::min(b, st.b);
            if (st.v >= 0) {
                const std::int32_t cell = now[n].v * e.columns + st.v;
                std::fill(cells + q, cells + last + 1, cell);
                grid.patches.push_back({q, last, cell});
            }
            q = last + 1;
        }
        p = b + 1;
        if (above[a].b < p)
            ++a;
        if (now[n].b < p)
            ++n;
    }
    for (const Span& l : grid.loose)
        if (cells[l.a] != l.v) {
            cells[l.a] = l.v;
            grid.patches.push_back(l);
        }
}

// The cells of the pixels of the failed strips in such a row, each tested on its own as
// StripSpans tests it, into grid.loose. Returns whether each is the row above's.
bool LooseCells(const GlobeSetup& s, const EdgeTables& e, double Y, std::size_t first, std::size_t end, GridCells& grid)
{
    grid.loose.clear();
    bool same = true;
    std::size_t ri = 0;
    for (const Span& st : grid.strips) {
        if (st.v >= 0 || st.b < first || st.a >= end)
            continue;
        for (std::size_t p = std::max(st.a, first); p <= std::min(st.b, end - 1); ++p) {
            while (grid.row_spans[ri].b < p)
                ++ri;
            const std::int32_t above = grid.now[p];
            const SpherePoint pt = PointOf(s, s.xs[p], Y);
            const std::int32_t cell =
                SearchCell(s, e, s.xs[p], Y, pt.bx, pt.by, pt.z, above % e.columns, grid.row_spans[ri].v, false);
            grid.loose.push_back({p, p, cell});
            same = same && cell == above;
        }
    }
    return same;
}

// Whether a cell of grid e is at most RUN_PIXELS wide somewhere along the row: zoomed in
// too, the cells narrow towards a pole, where runs are short and a pixel's guess from its
// angles is the faster.
bool RowNarrow(const GlobeSetup& s, const EdgeTables& e, double Y, std::size_t first, std::size_t end)
{
    // The greatest |z| (the sine of the latitude) along the row: at an end or where X = 0.
    const auto z_at = [&](double X) { return s.sp * std::sqrt(std::max(0.0, 1.0 - Y * Y - X * X)) + Y * s.cp; };
    double most = std::max(std::fabs(z_at(s.xs[first])), std::fabs(z_at(s.xs[end - 1])));
    if (s.xs[first] < 0.0 && s.xs[end - 1] > 0.0)
        most = std::max(most, std::fabs(z_at(0.0)));
    const double least_cos = std::sqrt(std::max(0.0, (1.0 - most) * (1.0 + most)));
    return !(s.f.r * least_cos * DegToRad(360.0 / e.columns) > RUN_PIXELS);
}

// The cell (row x columns + column) of grid e of every pixel first ... end - 1 of the row at
// Y, into cells.
// Returns whether the row's cells are the row above's, every one. The row is of a band of rows
// up to band_last that the same thread rasters one after another.
bool RowCells(const GlobeSetup& s, const EdgeTables& e, std::int64_t row, std::int64_t band_last, double Y,
              std::size_t first, std::size_t end, RowScratch& sc, GridCells& grid)
{
    const bool narrow = RowNarrow(s, e, Y, first, end);
    if (!narrow && grid.above_row == row - 1 && row > grid.strip_row && row <= grid.strip_last) {
        const bool rows_above = grid.rows_row == row - 1;
        grid.row_spans_above.swap(grid.row_spans);
        StripRows(s, e, Y, first, end, grid);
        grid.rows_row = row;
        // The strips give the column of their pixels, so that there the cells are the row
        // above's but where the grid rows differ from its own; the pixels of failed strips are
        // tested on their own.
        if (rows_above && first == grid.above_first && end == grid.above_end && first >= grid.strip_first &&
            end <= grid.strip_end && Y != 0.0 &&
            std::none_of(grid.row_spans.begin(), grid.row_spans.end(), [](const Span& sp) { return sp.v < 0; })) {
            grid.above_row = row;
            if (LooseCells(s, e, Y, first, end, grid) && grid.row_spans == grid.row_spans_above) {
                grid.spans_row = grid.spans_row == row - 1 ? row : -1;
                return true;
            }
            // Without light the row above's pixels are those of its cells: only the pixels
            // whose cell changed are written again.
            if (!s.light) {
                PatchCells(e, grid);
                grid.patch_row = row;
                grid.spans_row = -1;
                return false;
            }
        }
        const bool spans_above = grid.spans_row == row - 1;
        grid.spans_above.swap(grid.spans);
        StripSpans(s, e, Y, first, end, grid);
        grid.spans_row = row;
        bool same = first == grid.above_first && end == grid.above_end;
        if (same && spans_above) {
            same = grid.spans == grid.spans_above;
        } else if (same) {
            const std::int32_t* const above = grid.now.data();
            same = std::all_of(grid.spans.begin(), grid.spans.end(), [above](const Span& sp) {
                return std::all_of(above + sp.a, above + sp.b + 1, [&sp](std::int32_t c) { return c == sp.v; });
            });
        }
        // The same cells are the row above's, kept where they are.
        if (!same) {
            std::swap(grid.now, grid.above);
            for (const Span& sp : grid.spans)
                std::fill(grid.now.data() + sp.a, grid.now.data() + sp.b + 1, sp.v);
        }
        grid.above_row = row;
        grid.above_first = first;
        grid.above_end = end;
        return same;
    }
    std::swap(grid.now, grid.above);
    std::int32_t* const cells = grid.now.data();
    const std::vector<double>& xs = s.xs;
    const double r = s.f.r;
    // Where a cell spans several pixels, a pixel far enough from its cell's edges vouches for
    // its neighbours; there the points are worked out only for the pixels looked at.
    if (narrow) {
        // The band's later rows are worked out from their own cells, not from its strips.
        grid.strip_last = -1;
        // In pieces whose scratch stays in the first level of cache between the passes.
        constexpr std::size_t PIECE = 512;
        const std::size_t centre = Y == 0.0 && xs[s.middle] == 0.0 ? s.middle : end;
        for (std::size_t a = first; a < end; a += PIECE) {
            const std::size_t b = std::min(end, a + PIECE);
            RowPoints(s, Y, a, b, sc);
            PixelCells(s, e, Y, a, b, centre, sc, cells, &e == &ReliefEdges() ? s.relief : nullptr);
        }
        grid.above_row = row;
        grid.above_first = first;
        grid.above_end = end;
        return false;
    }
    RunRow rr;
    rr.Y = Y;
    rr.s2 = 1.0 - Y * Y;
    rr.root_s2 = std::sqrt(std::max(0.0, rr.s2));
    rr.run_limit = std::sqrt(std::max(0.0, rr.s2 - RUN_LEAST_W * RUN_LEAST_W));
    rr.centre = Y == 0.0 && xs[s.middle] == 0.0 ? s.middle : end;
    // The range of z (= sin(phi0) w + Y cos(phi0), least or greatest at the ends or at X = 0):
    // a cell row whose parallels hold beyond it all along the row needs no parallel tests.
    rr.z_least = 2.0;
    rr.z_most = -2.0;
    {
        const double low = std::max(xs[first], -rr.run_limit);
        const double high = std::min(xs[end - 1], rr.run_limit);
        if (low <= high) {
            const double z_low = s.sp * std::sqrt(std::max(0.0, rr.s2 - low * low)) + Y * s.cp;
            const double z_high = s.sp * std::sqrt(std::max(0.0, rr.s2 - high * high)) + Y * s.cp;
            rr.z_least = std::min(z_low, z_high);
            rr.z_most = std::max(z_low, z_high);
            if (low < 0.0 && high > 0.0) {
                const double z_middle = s.sp * rr.root_s2 + Y * s.cp;
                rr.z_least = std::min(rr.z_least, z_middle);
                rr.z_most = std::max(rr.z_most, z_middle);
            }
        }
    }
    // Zoomed in, the row above's runs mostly hold here too, each vouched for by its two ends.
    const std::int32_t* const above = grid.above_row == row - 1 ? grid.above.data() : nullptr;
    const std::size_t above_end = std::min(end, grid.above_end);
    bool same = above != nullptr && first == grid.above_first && end == grid.above_end;
    std::size_t fresh_until = first;  // the row above's run that failed here ends before it
    const double inverse_columns = 1.0 / e.columns;

    std::int32_t col = -1;
    std::int32_t texel_row = 0;
    std::int32_t col_step = 0;
    std::int32_t row_step = 0;
    for (std::size_t i = first; i < end;) {
        if (above != nullptr && i >= fresh_until && i >= grid.above_first && i < above_end) {
            const std::int32_t c = above[i];
            std::size_t b = i;
            while (b + 1 < above_end && above[b + 1] == c)
                ++b;
            const auto k = static_cast<std::int32_t>((c + 0.5) * inverse_columns);
            const std::int32_t j = c - k * e.columns;
            const CellBounds cb = BoundsOf(s, e, rr, j, k);
            if (!(rr.centre >= i && rr.centre <= b) && HoldsAt(s, e, rr, cb, xs[i]) && HoldsAt(s, e, rr, cb, xs[b]) &&
                HoldsBetween(rr, cb, xs[i], xs[b])) {
                std::fill(cells + i, cells + b + 1, c);
                i = b + 1;
                col = j;
                texel_row = k;
                col_step = 0;
                row_step = 0;
                continue;
            }
            fresh_until = b + 1;
        }
        same = false;
        const double X = xs[i];
        const SpherePoint pt = PointOf(s, X, Y);
        double column_room = 0;
        double row_room = 0;
        // Looked for where the last step of the row points.
        std::int32_t j = -2;
        if (col >= 0) {
            // Mostly the guess is the cell: its two tests here, the search only when not.
            std::int32_t guess = col + col_step;
            guess += guess < 0 ? e.columns : (guess >= e.columns ? -e.columns : 0);
            const auto g = static_cast<std::size_t>(guess);
            const double west = pt.by * e.meridian_cos[g] - pt.bx * e.meridian_sin[g];
            const double east = pt.by * e.meridian_cos[g + 1] - pt.bx * e.meridian_sin[g + 1];
            if (west > MARGIN && east < -MARGIN) {
                j = static_cast<std::int32_t>(g);
                column_room = std::min(west, -east);
            } else {
                j = FindColumn(e, pt.bx, pt.by, static_cast<std::int32_t>(g), NEAR_STEPS, &column_room);
            }
        }
        if (j == -2)
            j = FindColumn(e, pt.bx, pt.by, GridColumn(RadToDeg(std::atan2(pt.by, pt.bx)), e.columns), 3, &column_room);
        std::int32_t k = -2;
        if (col >= 0) {
            const std::int32_t g = std::clamp(texel_row + row_step, 0, e.rows - 1);
            const auto at = static_cast<std::size_t>(g);
            const double north = g > 0 ? e.parallel_sin[at] - pt.z : 2.0;
            const double south = g < e.rows - 1 ? pt.z - e.parallel_sin[at + 1] : 2.0;
            if (north > MARGIN && south > MARGIN) {
                k = g;
                row_room = std::min(north, south);
            } else {
                k = FindRow(e, pt.z, g, NEAR_STEPS, &row_room);
            }
        }
        if (k == -2)
            k = FindRow(e, pt.z, GridRow(RadToDeg(std::asin(std::clamp(pt.z, -1.0, 1.0))), e.rows), 3, &row_room);
        bool exact = true;
        if (j < 0 || k < 0 || i == rr.centre) {
            const GeoHit hit = GlobeInverse(X, Y, s.centre_lon, s.centre_lat);
            j = GridColumn(hit.point.lon, e.columns);
            k = GridRow(hit.point.lat, e.rows);
            exact = false;
        }
        if (col >= 0) {
            // The shorter way round.
            col_step = j - col;
            col_step += col_step > e.columns / 2 ? -e.columns : (col_step < -e.columns / 2 ? e.columns : 0);
            row_step = k - texel_row;
        }
        col = j;
        texel_row = k;
        const std::int32_t cell = k * e.columns + j;
        cells[i] = cell;
        ++i;
        if (!exact || i >= end || column_room < LEVEL || row_room < LEVEL || !(pt.w >= RUN_LEAST_W) ||
            !(X < rr.run_limit))
            continue;

        const CellBounds cb = BoundsOf(s, e, rr, j, k);
        double stop = rr.run_limit;
        for (int b = 0; b < cb.count; ++b)
            stop = std::min(stop, NextLevel(cb.bounds[b], rr.s2, X, LEVEL));
        // The last pixel before stop.
        const double before = std::floor(stop * r + s.f.cx - static_cast<double>(s.f.left));
        std::size_t last = end - 1;
        if (before < static_cast<double>(last))
            last = before > static_cast<double>(i) ? static_cast<std::size_t>(before) : i - 1;
        if (rr.centre > i - 1 && rr.centre <= last)
            last = rr.centre - 1;
        // Vouched for when the bounds hold at its last pixel (and at a convex bound's least
        // point between): stop is only a guess at where to look. A miss steps back a pixel, for
        // the rounding of stop, and then halves the run.
        for (int tries = 0; tries < 4 && last > i; ++tries, last = tries == 1 ? last - 1 : i - 1 + (last - i + 1) / 2) {
            if (HoldsAt(s, e, rr, cb, xs[last]) && HoldsBetween(rr, cb, X, xs[last])) {
                std::fill(cells + i, cells + last + 1, cell);
                i = last + 1;
                col_step = 0;
                row_step = 0;
                break;
            }
        }
    }
    grid.above_row = row;
    grid.above_first = first;
    grid.above_end = end;
    if (band_last > row) {
        BuildStrips(s, e, row, band_last, first, end, cells, grid);
        // The strips' column is this row's too: its grid rows let the next row be told apart
        // from it by theirs.
        StripRows(s, e, Y, first, end, grid);
        grid.rows_row = row;
    }
    return same;
}

void WriteRow(const GlobeSetup& s, std::int64_t row, std::int64_t band_last, RowScratch& sc,
              std::vector<std::uint64_t>& pending)
{
    const GlobeFrame& f = s.f;
    std::uint32_t* const out = MapPixels.data() + row * f.width;
    const double Y = RowY(s, row);
    const std::vector<double>& xs = s.xs;
    const auto on_globe = [&](std::size_t i) { return std::sqrt(xs[i] * xs[i] + Y * Y) <= 1.0; };
    // The inverse's own test, which holds on one run of columns around the middle.
    if (!on_globe(s.middle)) {
        std::fill_n(out, f.width, MAP_BACKGROUND_PIXEL);
        return;
    }
    std::size_t a = 0, b = s.middle;  // first on the globe in [a, b]
    while (a < b) {
        const std::size_t m = a + (b - a) / 2;
        if (on_globe(m))
            b = m;
        else
            a = m + 1;
    }
    const std::size_t first = a;
    a = s.middle;
    b = s.last;  // last on the globe in [a, b]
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

    const bool same = RowCells(s, ReliefEdges(), row, band_last, Y, first, end, sc, sc.relief);
    const std::int32_t* const cells = sc.relief.now.data();
    const std::uint8_t* const relief = s.relief;
    const auto texel_at = [relief](std::int32_t c) {
        return relief + static_cast<std::size_t>(c >> 13) * RELIEF_ROW_STRIDE +
               static_cast<std::size_t>(c & (RELIEF_COLUMNS - 1)) * 3;
    };
    // The reads apart from the arithmetic, so that many of them are under way at once: at low
    // zoom nearly every pixel's texel is a cache miss of its own. Where texels span many
    // pixels, whole runs of one texel at a time.
    const auto fill_spans = [&](const std::vector<Span>& spans) {
        for (const Span& sp : spans) {
            const std::uint8_t* const t = texel_at(sp.v);
            std::fill(out + sp.a, out + sp.b + 1, (std::uint32_t{t[0]} << 16) | (std::uint32_t{t[1]} << 8) | t[2]);
        }
    };
    const bool patched = sc.relief.patch_row == row;
    if ((same && !s.light) || patched) {
        // The row above is this thread's, and without light its pixels are those of its cells.
        std::copy(out - f.width + first, out - f.width + end, out + first);
        if (patched)
            fill_spans(sc.relief.patches);
    } else if (sc.relief.spans_row == row) {
        fill_spans(sc.relief.spans);
    } else if (s.f.r * DegToRad(360.0 / RELIEF_COLUMNS) > RUN_PIXELS) {
        for (std::size_t i = first; i < end;) {
            const std::int32_t c = cells[i];
            std::size_t n = i + 1;
            while (n < end && cells[n] == c)
                ++n;
            const std::uint8_t* const t = texel_at(c);
            std::fill(out + i, out + n, (std::uint32_t{t[0]} << 16) | (std::uint32_t{t[1]} << 8) | t[2]);
            i = n;
        }
    } else {
        for (std::size_t i = first; i < end; ++i) {
            const std::uint8_t* const t = texel_at(cells[i]);
            out[i] = (std::uint32_t{t[0]} << 16) | (std::uint32_t{t[1]} << 8) | t[2];
        }
    }
    if (!s.light)
        return;
    // The kept light of each pixel's elevation cell; the cells not known yet are listed for
    // the calling thread, which alone computes and keeps light.
    RowCells(s, ElevationEdges(), row, band_last, Y, first, end, sc, sc.light);
    const std::int32_t* const lit = sc.light.now.data();
    std::int32_t last = -1;
    std::uint32_t shift = 0;
    for (std::size_t i = first; i < end; ++i) {
        const std::int32_t c = lit[i];
        if (c != last) {
            const CellLight known = KnownCellLight(c % ELEVATION_COLUMNS, c / ELEVATION_COLUMNS);
            last = c;
            shift = known == CellLight::Unlit ? 1u : 0u;
            if (known == CellLight::Unknown) {
                pending.push_back((static_cast<std::uint64_t>(row * f.width) + i) << 32 |
                                  static_cast<std::uint32_t>(c));
                last = -1;
                continue;
            }
        }
        out[i] = (out[i] >> shift) & (0xFFFFFFu ^ (shift * 0x808080u));
    }
}

}  // namespace

// Bands of rows, so that most rows follow the row above on the same thread.
constexpr std::int64_t BAND = 8;

// The bands are dealt out in ranges, each taken from its front by one thread at a time, so
// that a thread's bands follow one another and a band's first row follows the row above it:
// zoomed in, bands whose row above another thread rastered took a quarter longer. A thread
// that has no range left takes the back half of the one with the most bands left.
constexpr int RANGES = 8;

struct alignas(64) BandRange {
    // Bands front ... end - 1 left: front << 32 | end.
    std::atomic<std::uint64_t> left{0};
    std::atomic<bool> taken{false};
};

struct GlobeWork {
    const GlobeSetup* setup;
    std::atomic<int> arrivals{0};
    BandRange ranges[RANGES];
    // For every row, the pixels whose cell's light is not known yet (pixel index << 32 | cell).
    std::vector<std::vector<std::uint64_t>>* pending;
};

std::size_t GlobeWorkPixels(const GlobeWork& work)
{
    return static_cast<std::size_t>(work.setup->f.width * work.setup->f.height);
}

int GlobeWorkers(std::size_t pixels, int processors)
{
    // A thread for every 16 Ki pixels, up to 8 and the processors there are: below that the
    // threads' start costs more than they save.
    constexpr std::size_t PIXELS_PER_WORKER = 16384;
    const std::size_t wanted = std::max<std::size_t>(1, pixels / PIXELS_PER_WORKER);
    return static_cast<int>(std::min<std::size_t>({wanted, 8, static_cast<std::size_t>(std::max(processors, 1))}));
}

namespace {

std::uint64_t BandsLeft(std::uint64_t front, std::uint64_t end)
{
    return front << 32 | end;
}

// Deals the bands of a rebuild out into its ranges, before any thread takes one.
void DealBands(GlobeWork& work)
{
    const auto bands = static_cast<std::uint64_t>((work.setup->f.height + BAND - 1) / BAND);
    for (int i = 0; i < RANGES; ++i)
        work.ranges[i].left.store(BandsLeft(bands * static_cast<std::uint64_t>(i) / RANGES,
                                            bands * static_cast<std::uint64_t>(i + 1) / RANGES),
                                  std::memory_order_relaxed);
}

// The front band of range r, or -1 when it has none left.
std::int64_t TakeFront(BandRange& r)
{
    std::uint64_t left = r.left.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t front = left >> 32;
        const std::uint64_t end = left & 0xFFFFFFFFu;
        if (front >= end)
            return -1;
        if (r.left.compare_exchange_weak(left, BandsLeft(front + 1, end), std::memory_order_relaxed))
            return static_cast<std::int64_t>(front);
    }
}

// Moves the back half of the range with the most bands left into range `into` (one this
// thread has taken and emptied) and returns `into`; where that range has one band left, or
// when this thread has no range (`into` < 0), takes that range's last band alone and returns
// it, with *band_alone set. -1 when no band is left anywhere.
int TakeFromOthers(GlobeWork& work, int into, bool* band_alone)
{
    for (;;) {
        int most = -1;
        std::uint64_t most_left = 0, most_count = 0;
        for (int i = 0; i < RANGES; ++i) {
            const std::uint64_t left = work.ranges[i].left.load(std::memory_order_relaxed);
            const std::uint64_t front = left >> 32;
            const std::uint64_t end = left & 0xFFFFFFFFu;
            if (end > front && end - front > most_count) {
                most = i;
                most_left = left;
                most_count = end - front;
            }
        }
        if (most < 0)
            return -1;
        const std::uint64_t front = most_left >> 32;
        const std::uint64_t end = most_left & 0xFFFFFFFFu;
        *band_alone = into < 0 || most_count == 1;
        const std::uint64_t split = *band_alone ? end - 1 : end - most_count / 2;
        if (!work.ranges[most].left.compare_exchange_weak(most_left, BandsLeft(front, split),
                                                          std::memory_order_relaxed))
            continue;
        if (*band_alone)
            return static_cast<int>(split);
        work.ranges[into].left.store(BandsLeft(split, end), std::memory_order_relaxed);
        return into;
    }
}

}  // namespace

void GlobeRows(GlobeWork& work)
{
    const GlobeSetup& s = *work.setup;
    RowScratch scratch(static_cast<std::size_t>(s.f.width));
    const int arrival = work.arrivals.fetch_add(1, std::memory_order_relaxed);
    int own = -1;
    for (;;) {
        std::int64_t band = own >= 0 ? TakeFront(work.ranges[own]) : -1;
        // A range no thread has taken yet, from the one this thread's arrival points at.
        for (int n = 0; band < 0 && n < RANGES; ++n) {
            const int r = (arrival + n) % RANGES;
            bool taken = false;
            if (!work.ranges[r].taken.load(std::memory_order_relaxed) &&
                work.ranges[r].taken.compare_exchange_strong(taken, true, std::memory_order_relaxed)) {
                own = r;
                band = TakeFront(work.ranges[r]);
            }
        }
        if (band < 0) {
            bool alone = false;
            const int got = TakeFromOthers(work, own, &alone);
            if (got < 0)
                return;
            if (!alone)
                continue;
            band = got;
        }
        const std::int64_t first = band * BAND;
        const std::int64_t band_last = std::min(first + BAND, s.f.height) - 1;
        for (std::int64_t row = first; row <= band_last; ++row)
            WriteRow(s, row, band_last, scratch, (*work.pending)[static_cast<std::size_t>(row)]);
    }
}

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

    GlobeSetup s;
    s.f = f;
    s.centre_lon = View.centre_lon;
    s.centre_lat = View.centre_lat;
    const double phi0 = DegToRad(View.centre_lat);
    const double lambda0 = DegToRad(View.centre_lon);
    s.sp = std::sin(phi0);
    s.cp = std::cos(phi0);
    s.sl = std::sin(lambda0);
    s.cl = std::cos(lambda0);
    s.xs.resize(static_cast<std::size_t>(f.width));
    for (std::int64_t i = 0; i < f.width; ++i)
        s.xs[static_cast<std::size_t>(i)] = (static_cast<double>(f.left + i) - f.cx) / f.r;
    s.last = static_cast<std::size_t>(f.width - 1);
    const std::size_t m = static_cast<std::size_t>(std::lower_bound(s.xs.begin(), s.xs.end(), 0.0) - s.xs.begin());
    s.middle = m > s.last ? s.last : (m > 0 && std::fabs(s.xs[m - 1]) < std::fabs(s.xs[m]) ? m - 1 : m);
    s.zero = m;
    s.relief = Terrain.relief.data();
    // As LitMapPixel decides it for every pixel: the same answer for all of them in a rebuild.
    s.light = LightOn && CellLightMatches();
    // Built before any worker reads them.
    ReliefEdges();
    if (s.light)
        ElevationEdges();

    // Reused between rebuilds: mostly empty lists.
    static std::vector<std::vector<std::uint64_t>> pending;
    if (pending.size() < static_cast<std::size_t>(f.height))
        pending.resize(static_cast<std::size_t>(f.height));
    GlobeWork work;
    work.setup = &s;
    work.pending = &pending;
    DealBands(work);
    if (GlobeRasterHooks.run != nullptr && GlobeWorkers(GlobeWorkPixels(work), 64) > 1)
        GlobeRasterHooks.run(work);
    // Whatever rows the platform's threads left, this thread does.
    GlobeRows(work);

    if (s.light) {
        for (std::int64_t row = 0; row < f.height; ++row) {
            std::vector<std::uint64_t>& list = pending[static_cast<std::size_t>(row)];
            for (const std::uint64_t p : list) {
                const auto c = static_cast<std::int32_t>(p & 0xFFFFFFFFu);
                std::uint32_t& pixel = MapPixels[static_cast<std::size_t>(p >> 32)];
                if (MapCellUnlit(c % ELEVATION_COLUMNS, c / ELEVATION_COLUMNS))
                    pixel = NightPixel(pixel);
            }
            list.clear();
        }
    }
    MapDirty = false;
}
