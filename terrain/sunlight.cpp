#include "terrain/sunlight.h"
#include "terrain/sunlight_bound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "terrain/sphere.h"

namespace {

// What the definition and the fast march share: the Sun's elevation, the point P, the step
// Q_k, its height and whether the terrain there blocks the ray.

Vec3 SunVector(const SunPosition& sun)
{
    return {sun.x, sun.y, sun.z};
}

double ElevationDeg(const Vec3& s, const Vec3& u)
{
    return ClampedAsinDeg(Dot(s, u));
}

// |P| for the point's elevation, and P = |P| u.
double RadiusKm(double elevation_m)
{
    return LUNAR_RADIUS_KM + elevation_m / 1000.0;
}

Vec3 PointAt(const Vec3& u, double r)
{
    return {r * u.x, r * u.y, r * u.z};
}

Vec3 StepPoint(const Vec3& p, const Vec3& s, std::int64_t k)
{
    const double d = static_cast<double>(k) * SUN_RAY_STEP_KM;
    return {p.x + d * s.x, p.y + d * s.y, p.z + d * s.z};
}

double HeightKm(const Vec3& q)
{
    return Length(q) - LUNAR_RADIUS_KM;
}

bool StepBlocks(ByteSpan elevation, const Vec3& q, double height_km)
{
    const double lon = RadToDeg(std::atan2(q.y, q.x));
    const double lat = RadToDeg(std::atan2(q.z, std::hypot(q.x, q.y)));
    return height_km * 1000.0 < ElevationAt(elevation, lon, lat);
}

// A NaN or infinite ray (or top) would never reach the top, nor would a direction far from
// unit length (a zero vector of a moment never filled in): it has no light.
bool RayIsFinite(const Vec3& p, const Vec3& s, double top_km)
{
    return std::isfinite(p.x + p.y + p.z) && std::isfinite(s.x + s.y + s.z) && std::isfinite(top_km) && Dot(s, s) > 0.5;
}

SampleLight LightOf(bool clears, double elevation_deg)
{
    return clears ? SampleLight::Lit : elevation_deg > 0.0 ? SampleLight::Shadow : SampleLight::Night;
}

}  // namespace

double SunElevationDeg(const SunPosition& sun, double lon, double lat)
{
    return ElevationDeg(SunVector(sun), UnitVector({lon, lat}));
}

bool RayClearsTerrainPlain(const Vec3& p_km, const Vec3& dir, ByteSpan elevation, double max_elevation_m)
{
    const double top_km = max_elevation_m / 1000.0;
    if (!RayIsFinite(p_km, dir, top_km))
        return false;
    for (std::int64_t k = 1;; ++k) {
        const Vec3 q = StepPoint(p_km, dir, k);
        const double height_km = HeightKm(q);
        if (StepBlocks(elevation, q, height_km))
            return false;
        if (height_km > top_km)
            return true;
    }
}

SampleLight PointLightPlain(const SunPosition& sun, double lon, double lat, double elevation_m, ByteSpan elevation,
                            double max_elevation_m)
{
    const Vec3 u = UnitVector({lon, lat});
    const Vec3 s = SunVector(sun);
    return LightOf(RayClearsTerrainPlain(PointAt(u, RadiusKm(elevation_m)), s, elevation, max_elevation_m),
                   ElevationDeg(s, u));
}

SampleSun SampleSunPlain(const SunPosition& sun, const ProfileSample& sample, ByteSpan elevation,
                         double max_elevation_m)
{
    return {SunElevationDeg(sun, sample.lon, sample.lat),
            PointLightPlain(sun, sample.lon, sample.lat, sample.elevation_m, elevation, max_elevation_m)};
}

double GridMaxElevation(ByteSpan elevation)
{
    std::uint16_t highest = 0;
    for (std::size_t i = 0; i + 1 < elevation.size(); i += 2) {
        const std::uint16_t v = static_cast<std::uint16_t>(elevation[i] | (elevation[i + 1] << 8));
        if (v > highest)
            highest = v;
    }
    return DecodeElevation(highest);
}

namespace {

std::uint16_t StoredAt(ByteSpan grid, std::int32_t col, std::int32_t row)
{
    const std::size_t at =
        (static_cast<std::size_t>(row) * static_cast<std::size_t>(ELEVATION_COLUMNS) + static_cast<std::size_t>(col)) *
        2;
    return static_cast<std::uint16_t>(grid[at] | (grid[at + 1] << 8));
}

std::int32_t LevelRows(int level)
{
    return (ELEVATION_ROWS + (1 << level) - 1) >> level;
}

// The arc tangent of y / x in radians within 1.2e-5 (Abramowitz and Stegun 4.4.49 on the
// octant, 0 <= t <= 1, good to 1e-5 but for the rounding of its coefficients): a position for
// the bounds, never for the definition's own lookups.
inline double RoughAtan2(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double big = std::max(ax, ay);
    if (!(big > 0.0))
        return 0.0;
    const double t = std::min(ax, ay) / big;
    const double t2 = t * t;
    double a = t * (0.9998660 + t2 * (-0.3302995 + t2 * (0.1801410 + t2 * (-0.0851330 + t2 * 0.0208351))));
    if (ay > ax)
        a = PI / 2 - a;
    if (x < 0.0)
        a = PI - a;
    return y < 0.0 ? -a : a;
}

}  // namespace

double RoughAtan2ForTest(double y, double x)
{
    return RoughAtan2(y, x);
}

namespace {

// Radians to degrees by a product: for the bounds only, whose margins hide the rounding.
double RoughDegrees(double radians)
{
    return radians * (180.0 / PI);
}

// How far a rough position may lie from the definition's: the arc tangent's error and the
// rounding, with room to spare (2e-5 radians is 0.02 of a cell).
constexpr double ROUGH_ERROR_RAD = 2e-5;

// Cells of the grid: rows r0 ... r1 and the columns c0 ... c1, or c0 to the last column and
// the first to c1 when the box wraps over 180 degrees, or every column.
struct CellBox {
    std::int32_t r0, r1, c0, c1;
    bool wraps;
    bool every_column;
};

std::int32_t RowBelow(double lat)
{
    const double y = (90.0 - lat) * (ELEVATION_ROWS / 180.0);
    return y <= 0.0 ? 0 : y >= ELEVATION_ROWS ? ELEVATION_ROWS - 1 : static_cast<std::int32_t>(y);
}

// For a longitude within -180 ... 180.
std::int32_t ColumnOf(double lon)
{
    const double x = (lon + 180.0) * (ELEVATION_COLUMNS / 360.0);
    return x <= 0.0 ? 0 : x >= ELEVATION_COLUMNS ? ELEVATION_COLUMNS - 1 : static_cast<std::int32_t>(x);
}

// The cells that a point within rho radians of a direction can fall in, the direction given
// as (lon, lat) in degrees, each off by up to `off` radians, and secant being 1 / cos lat or
// more. A cap clear of the poles spans asin(sin rho / cos lat) of longitude either way;
// rho * secant bounds that sine and x (1 + x^2 / 5) the arc sine up to x = 1/2. The cell edges
// are found with a margin far below a cell and far above the rounding of any of these
// positions.
inline CellBox CapCells(double lon, double lat, double secant, double rho, double off)
{
    constexpr double MARGIN_DEG = 1e-7;
    CellBox box = {};
    const double off_deg = RoughDegrees(off) + MARGIN_DEG;
    const double rho_deg = RoughDegrees(rho) + off_deg;
    const double north = lat + rho_deg;
    const double south = lat - rho_deg;
    box.r0 = RowBelow(north);
    box.r1 = RowBelow(south);
    const double x = rho * secant;
    if (north >= 90.0 || south <= -90.0 || !(x <= 0.5)) {
        box.every_column = true;
        return box;
    }
    const double half = RoughDegrees(x * (1.0 + 0.2 * x * x)) + off_deg;
    double west = lon - half;
    double east = lon + half;
    if (west < -180.0) {
        west += 360.0;
        box.wraps = true;
    } else if (east >= 180.0) {
        east -= 360.0;
        box.wraps = true;
    }
    box.c0 = ColumnOf(west);
    box.c1 = ColumnOf(east);
    return box;
}

// The highest stored value of the rows r0 ... r1 (a band around a pole), or of the grid
// when the band is wide.
std::uint16_t RowsHighest(const ElevationMaxima& m, std::int32_t r0, std::int32_t r1)
{
    if (r1 - r0 > 64)
        return m.highest;
    std::uint16_t h = 0;
    for (std::int32_t r = r0; r <= r1; ++r)
        h = std::max(h, m.row_highest[static_cast<std::size_t>(r)]);
    return h;
}

// The highest stored value of columns c0 ... c1 (c0 <= c1) and rows r0 ... r1, or a value
// above it: from the finest level (the cells themselves, then the blocks) that covers the box
// with at most 16 values.
inline std::uint16_t RangeHighest(const ElevationMaxima& m, std::int32_t c0, std::int32_t c1, std::int32_t r0,
                                  std::int32_t r1)
{
    constexpr std::int32_t MOST = 16;
    if ((c1 - c0 + 1) * (r1 - r0 + 1) <= MOST) {
        // Row by row from a pointer: this box is read in nearly every run the march tries.
        constexpr std::size_t row_bytes = static_cast<std::size_t>(ELEVATION_COLUMNS) * 2;
        const std::size_t width_bytes = static_cast<std::size_t>(c1 - c0 + 1) * 2;
        const std::uint8_t* row =
            m.grid.data() + static_cast<std::size_t>(r0) * row_bytes + static_cast<std::size_t>(c0) * 2;
        std::uint16_t h = 0;
        for (std::int32_t r = r0; r <= r1; ++r, row += row_bytes)
            for (std::size_t i = 0; i < width_bytes; i += 2) {
                std::uint16_t v;
                if constexpr (std::endian::native == std::endian::little)
                    std::memcpy(&v, row + i, 2);
                else
                    v = static_cast<std::uint16_t>(row[i] | (row[i + 1] << 8));
                h = std::max(h, v);
            }
        return h;
    }
    for (int j = MAXIMA_FIRST_LEVEL; j <= MAXIMA_LAST_LEVEL; ++j) {
        const std::int32_t b0 = c0 >> j, b1 = c1 >> j, a0 = r0 >> j, a1 = r1 >> j;
        if ((b1 - b0 + 1) * (a1 - a0 + 1) > MOST)
            continue;
        const std::size_t across = static_cast<std::size_t>(m.level_columns[j]);
        const std::size_t width = static_cast<std::size_t>(b1 - b0 + 1);
        const std::uint16_t* row =
            m.blocks.data() + m.level_start[j] + static_cast<std::size_t>(a0) * across + static_cast<std::size_t>(b0);
        std::uint16_t h = 0;
        for (std::int32_t a = a0; a <= a1; ++a, row += across)
            for (std::size_t b = 0; b < width; ++b)
                h = std::max(h, row[b]);
        return h;
    }
    return m.highest;
}

inline std::uint16_t BoxHighest(const ElevationMaxima& m, const CellBox& box)
{
    if (box.every_column)
        return RowsHighest(m, box.r0, box.r1);
    if (box.wraps)
        return std::max(RangeHighest(m, box.c0, ELEVATION_COLUMNS - 1, box.r0, box.r1),
                        RangeHighest(m, 0, box.c1, box.r0, box.r1));
    return RangeHighest(m, box.c0, box.c1, box.r0, box.r1);
}

// The lowest and highest stored values of a box of at most four cells; false for a larger
// one.
inline bool FewCellsRange(const ElevationMaxima& m, const CellBox& box, std::uint16_t& low, std::uint16_t& high)
{
    if (box.every_column || box.wraps || box.r1 - box.r0 > 1 || box.c1 - box.c0 > 1)
        return false;
    low = 0xFFFF;
    high = 0;
    for (std::int32_t r = box.r0; r <= box.r1; ++r)
        for (std::int32_t c = box.c0; c <= box.c1; ++c) {
            const std::uint16_t v = StoredAt(m.grid, c, r);
            low = std::min(low, v);
            high = std::max(high, v);
        }
    return true;
}

// The middle of the run of n steps from step k: every step of the run lies within
// (n - 1) * 0.25 km of it.
Vec3 MidPoint(const Vec3& p, const Vec3& s, std::int64_t k, std::int64_t n)
{
    const double d = (static_cast<double>(k) + static_cast<double>(n - 1) / 2.0) * SUN_RAY_STEP_KM;
    return {p.x + d * s.x, p.y + d * s.y, p.z + d * s.z};
}

double StepHeightKm(const Vec3& p, const Vec3& s, std::int64_t k)
{
    return HeightKm(StepPoint(p, s, k));
}

// The step at the far root of |P + t s| = R + top_km, where the ray rises through the top for
// the last time; 1 when it never comes below the top.
std::int64_t RootStep(const Vec3& p, const Vec3& s, double top_km)
{
    const double b = p.x * s.x + p.y * s.y + p.z * s.z;
    const double outer = LUNAR_RADIUS_KM + top_km;
    const double disc = b * b - ((p.x * p.x + p.y * p.y + p.z * p.z) - outer * outer);
    const double t = disc > 0.0 ? std::sqrt(disc) - b : 0.0;
    return t > SUN_RAY_STEP_KM ? static_cast<std::int64_t>(std::ceil(t / SUN_RAY_STEP_KM)) : 1;
}

// The definition's last step: the first whose computed height exceeds top_km. Step 1, or else
// found by walking from the far root to a step K above the top whose predecessor is not. No
// step between 1 and K - 1 is above it either: |Q_k|^2 is a parabola in k whose second
// difference is 2 * 0.5^2 km^2, so a step between two others lies at least 0.25 km^2, some
// 7e-5 km of height, below the higher of them, while the computed heights are rounded by
// some 1e-12 km.
std::int64_t LastStep(const Vec3& p, const Vec3& s, double top_km)
{
    if (StepHeightKm(p, s, 1) > top_km)
        return 1;
    std::int64_t k = std::max<std::int64_t>(RootStep(p, s, top_km), 2);
    while (k > 2 && StepHeightKm(p, s, k - 1) > top_km)
        --k;
    while (!(StepHeightKm(p, s, k) > top_km))
        ++k;
    return k;
}

// The longest run of steps one cap may clear: 512 km, a cap of 17 degrees at most.
constexpr std::int64_t LONGEST_RUN = 1024;

}  // namespace

void BuildElevationMaxima(ByteSpan elevation, ElevationMaxima& out)
{
    out.grid = elevation;
    out.highest = 0;
    out.lowest = 0xFFFF;
    std::size_t total = 0;
    for (int j = MAXIMA_FIRST_LEVEL; j <= MAXIMA_LAST_LEVEL; ++j) {
        out.level_start[j] = total;
        out.level_columns[j] = (ELEVATION_COLUMNS + (1 << j) - 1) >> j;
        total += static_cast<std::size_t>(out.level_columns[j]) * static_cast<std::size_t>(LevelRows(j));
    }
    out.blocks.assign(total, 0);
    out.row_highest.assign(static_cast<std::size_t>(ELEVATION_ROWS), 0);
    // The finest level and the rows from the cells, in one pass over the grid (plain loops:
    // the test builds run them unoptimized too).
    constexpr int first = MAXIMA_FIRST_LEVEL;
    constexpr std::size_t width_bytes = std::size_t{2} << first;
    const std::size_t finest_across = static_cast<std::size_t>(out.level_columns[first]);
    const std::uint8_t* cells = elevation.data();
    for (std::int32_t r = 0; r < ELEVATION_ROWS; ++r) {
        std::uint16_t* blocks =
            out.blocks.data() + out.level_start[first] + static_cast<std::size_t>(r >> first) * finest_across;
        std::uint16_t row_high = 0;
        std::uint16_t low = out.lowest;
        for (std::size_t b = 0; b < finest_across; ++b, cells += width_bytes) {
            std::uint16_t h = 0;
            for (std::size_t i = 0; i < width_bytes; i += 2) {
                const std::uint16_t v = static_cast<std::uint16_t>(cells[i] | (cells[i + 1] << 8));
                h = v > h ? v : h;
                low = v < low ? v : low;
            }
            blocks[b] = h > blocks[b] ? h : blocks[b];
            row_high = h > row_high ? h : row_high;
        }
        out.row_highest[static_cast<std::size_t>(r)] = row_high;
        out.highest = row_high > out.highest ? row_high : out.highest;
        out.lowest = low;
    }
    for (int j = first + 1; j <= MAXIMA_LAST_LEVEL; ++j) {
        const std::uint16_t* below = out.blocks.data() + out.level_start[j - 1];
        std::uint16_t* level = out.blocks.data() + out.level_start[j];
        const std::size_t across = static_cast<std::size_t>(out.level_columns[j]);
        const std::size_t below_across = static_cast<std::size_t>(out.level_columns[j - 1]);
        const std::size_t below_rows = static_cast<std::size_t>(LevelRows(j - 1));
        for (std::size_t a = 0; a < below_rows; ++a, below += below_across) {
            std::uint16_t* row = level + (a >> 1) * across;
            for (std::size_t b = 0; b < below_across; ++b)
                row[b >> 1] = below[b] > row[b >> 1] ? below[b] : row[b >> 1];
        }
    }
}

namespace {

// The bounds compare squared distances from the centre, |Q|^2 against (R + z / 1000)^2 for
// a stored height z, without the square root; they differ from the definition's heights by
// rounding alone, some 1e-12 m, and decide only with HEIGHT_SLACK_M to spare.
constexpr double HEIGHT_SLACK_M = 1e-6;

double SquaredLength(const Vec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// (R + (z + slack_m) / 1000)^2 for the stored value v, z = v * 0.5 - 10000 metres (in
// products: the slack covers their rounding).
double SquaredRadiusOf(std::uint16_t v, double slack_m)
{
    const double radius = (LUNAR_RADIUS_KM - 10.0 + slack_m * 0.001) + static_cast<double>(v) * 0.0005;
    return radius * radius;
}

// Whether the step at q blocks the ray, as the definition decides it: by the few cells q can
// fall in when all of them lie above it or none does, else by the definition's own height
// and lookup. at_most is an upper bound of |q| (for the cosine of its latitude).
bool StepBlocksSettled(const ElevationMaxima& maxima, const Vec3& q, double at_most)
{
    const double squared = SquaredLength(q);
    const double horizontal = std::sqrt(q.x * q.x + q.y * q.y);
    const CellBox box = CapCells(RoughDegrees(RoughAtan2(q.y, q.x)), RoughDegrees(RoughAtan2(q.z, horizontal)),
                                 at_most / horizontal, 0.0, ROUGH_ERROR_RAD);
    std::uint16_t low = 0, high = 0;
    if (FewCellsRange(maxima, box, low, high)) {
        if (squared < SquaredRadiusOf(low, -HEIGHT_SLACK_M))
            return true;
        if (squared >= SquaredRadiusOf(high, HEIGHT_SLACK_M))
            return false;
    }
    return StepBlocks(maxima.grid, q, HeightKm(q));
}

// RayClearsTerrainPlain's answer; r is |p|. `witness` is a step that blocked the previous
// sample's ray (0 for none), tried first, and becomes the step that blocks this one (or 0).
enum class March : std::uint8_t { Blocked, Clear, Open };

// With first_looks_only, it stops after the looks that settle most blocked rays at once (the
// ray's lowest point and the witness), Open when neither blocks it.
March MarchFrom(const Vec3& p, double r, const Vec3& s, const ElevationMaxima& maxima, double top_km,
                std::int64_t& witness, bool first_looks_only)
{
    if (!RayIsFinite(p, s, top_km)) {
        witness = 0;
        return March::Blocked;
    }
    // The definition decides at one of the steps 1 ... last, the first above the top: blocked
    // if any of them blocks the ray (the last one too, for it is tested before the top), else
    // clear. From a point at or under the top the ray passes the top only at the far root,
    // and the last step is the root's step or a neighbour (the root and the computed heights
    // are rounded by some 1e-12 km, and a step is 0.5 km): so the march goes to one step past
    // the root, and the last step itself is found only where a step near the root blocks the
    // ray. From a point over the top (the caller set the top lower), the ray may still be over
    // it at the first step, and the last step is found first.
    const double b = p.x * s.x + p.y * s.y + p.z * s.z;  // the ray is lowest at t = -b
    const double outer = LUNAR_RADIUS_KM + top_km;
    const bool over_top = SquaredLength(p) > outer * outer;
    const std::int64_t root = RootStep(p, s, top_km);
    std::int64_t last = over_top ? LastStep(p, s, top_km) : 0;  // 0 until needed
    const std::int64_t reach = over_top ? last : root + 1;
    const auto counts = [&](std::int64_t k) {
        if (k < root - 1 && !over_top)
            return true;
        if (last == 0)
            last = LastStep(p, s, top_km);
        return k <= last;
    };
    // |P + t s|^2 = |P|^2 + 2 t b + t^2: a ray that starts downward comes nearest to the
    // centre at t = -b, |P|^2 - b^2; one that starts upward at P.
    const double t_low = -b;
    const double nearest_squared = b < 0.0 ? std::max(SquaredLength(p) - b * b, 0.0) : r * r;
    if (b < 0.0) {
        // A ray that dips below the grid's lowest cell is blocked there, if a step falls
        // where it is that low, up to the last step.
        const std::int64_t k_low =
            std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(t_low / SUN_RAY_STEP_KM + 0.5)));
        if (k_low <= reach && SquaredLength(StepPoint(p, s, k_low)) < SquaredRadiusOf(maxima.lowest, -HEIGHT_SLACK_M) &&
            counts(k_low)) {
            witness = k_low;
            return March::Blocked;
        }
    }
    // Any step up to the last that blocks the ray settles it, whichever comes first; the
    // neighbouring sample's ray, parallel and a kilometre away, mostly meets the same ground.
    if (witness >= 1 && witness <= reach && counts(witness) &&
        StepBlocksSettled(maxima, StepPoint(p, s, witness), r + static_cast<double>(witness) * SUN_RAY_STEP_KM))
        return March::Blocked;
    if (first_looks_only)
        return March::Open;
    // The steps are taken in runs: the run of n steps from step k lies within (n - 1) / 2 *
    // 0.5 km of the run's middle, so within a cap around the middle's direction, and no step
    // of it is nearer the centre than its first step (where the ray rises all along the run),
    // its last (where it descends all along) or the ray's nearest approach (where the run
    // holds it). Where the terrain under the cap is lower than that, no step of the run can
    // block the ray; else the run is halved down to the single step. The ray clears when no
    // step up to the last blocks it.
    // 1 / (the ray's nearest distance to the centre), a little enlarged: the cap's radius.
    const double inverse_near = b < 0.0 ? (1.0 + 1e-9) / std::max(std::sqrt(nearest_squared), 1e-3) : (1.0 + 1e-12) / r;
    std::int64_t k = 1;
    // Under a Sun well up (over 10 degrees), the ray soon leaves the ground: it starts with a
    // few steps at once, and once they are clear it mostly clears all the rest of its way in
    // the next run.
    const bool high = b > 0.17364817766693033 * r;
    std::int64_t run = high ? 4 : 1;
    while (k <= reach) {
        const Vec3 q = StepPoint(p, s, k);
        std::int64_t cleared = 0;
        for (std::int64_t n = std::min(run, reach - k + 1); n > 1; n /= 2) {
            const double t_first = static_cast<double>(k) * SUN_RAY_STEP_KM;
            const double t_end = static_cast<double>(k + n - 1) * SUN_RAY_STEP_KM;
            const double lowest_squared = t_first >= t_low ? SquaredLength(q)
                                          : t_end <= t_low ? SquaredLength(StepPoint(p, s, k + n - 1))
                                                           : nearest_squared;
            // Every point of the ray lies within r + t of the centre, t its distance from P:
            // so the cap's radius and its latitude's cosine are bounded without a square root
            // of the middle's length.
            const Vec3 mid = MidPoint(p, s, k, n);
            const double mid_horizontal = std::sqrt(mid.x * mid.x + mid.y * mid.y);
            const double y = static_cast<double>(n - 1) * (SUN_RAY_STEP_KM / 2.0) * inverse_near;
            const double rho = y * (1.0 + 0.2 * y * y);
            const double mid_at_most = r + (static_cast<double>(k) + static_cast<double>(n)) * SUN_RAY_STEP_KM;
            const CellBox box =
                CapCells(RoughDegrees(RoughAtan2(mid.y, mid.x)), RoughDegrees(RoughAtan2(mid.z, mid_horizontal)),
                         mid_at_most / mid_horizontal, rho, ROUGH_ERROR_RAD);
            if (lowest_squared >= SquaredRadiusOf(BoxHighest(maxima, box), HEIGHT_SLACK_M)) {
                cleared = n;
                break;
            }
        }
        if (cleared == 0) {
            if (StepBlocksSettled(maxima, q, r + static_cast<double>(k) * SUN_RAY_STEP_KM)) {
                if (!counts(k))
                    break;  // past the last step, and every step before it clear
                witness = k;
                return March::Blocked;
            }
            cleared = 1;
        }
        // A run cleared at its first try grows fourfold (sixteenfold under a high Sun), one
        // that had to be halved twofold.
        run = std::min((cleared < run ? 2 : high ? 16 : 4) * cleared, LONGEST_RUN);
        k += cleared;
    }
    witness = 0;
    return March::Clear;
}

bool MarchClears(const Vec3& p, double r, const Vec3& s, const ElevationMaxima& maxima, double top_km,
                 std::int64_t& witness)
{
    return MarchFrom(p, r, s, maxima, top_km, witness, false) == March::Clear;
}

SampleSun SunFast(const SunPosition& sun, double lon, double lat, double elevation_m, const ElevationMaxima& maxima,
                  double max_elevation_m, std::int64_t& witness)
{
    const Vec3 u = UnitVector({lon, lat});
    const Vec3 s = SunVector(sun);
    const double e = ElevationDeg(s, u);
    const double r = RadiusKm(elevation_m);
    return {e, LightOf(MarchClears(PointAt(u, r), r, s, maxima, max_elevation_m / 1000.0, witness), e)};
}

}  // namespace

bool RayClearsTerrain(const Vec3& p_km, const Vec3& dir, const ElevationMaxima& maxima, double max_elevation_m)
{
    std::int64_t witness = 0;
    return MarchClears(p_km, Length(p_km), dir, maxima, max_elevation_m / 1000.0, witness);
}

bool RayClearsTerrainFrom(const Vec3& p_km, const Vec3& dir, const ElevationMaxima& maxima, double max_elevation_m,
                          std::int64_t& witness)
{
    return MarchClears(p_km, Length(p_km), dir, maxima, max_elevation_m / 1000.0, witness);
}

namespace {

// The bound's geometry. A ray from P at elevation e (the angle of its direction over the
// horizontal plane at P) stays in the plane of P, the centre and its direction, over the ground
// along the great circle from P at its azimuth; at the angle psi from P it is at
// |Q| = |P| cos e / cos(psi + e) from the centre, which grows with e for every psi > 0. So a
// ray clears a cell of radius rc (R + its height) at psi when tan e exceeds
// (rc cos psi - |P|) / (rc sin psi), and a piece of ground psi = a ... b in a bin of azimuth
// when it exceeds the largest of these over the piece, rc from the highest cell under it.

constexpr double BIN_RAD = 2.0 * PI / CLEARANCE_BINS;
// Rays steeper than about 11.5 degrees are marched: they are few where the bound pays (near the
// poles), they mostly clear in a few runs anyway, and the first step of the others lies at
// least 0.49 km from P, where the bound's ground begins.
constexpr double BOUND_SINE_MOST = 0.2;
// How far from P the bound looks, in radians (434 km): far enough for rays down to a few
// degrees below the horizon to rise above the top.
constexpr double BOUND_FAR_RAD = 0.25;
// Pieces of ground 100 m long are not split further: the rays that graze the ground mostly
// pass within a few hundredths of a degree of it.
constexpr double BOUND_LEAF_RAD = 0.1 / LUNAR_RADIUS_KM;
// Over the cells' heights, far above the rounding of these products (1e-9 km).
constexpr double BOUND_SLACK_KM = 1e-6;
constexpr int BOUND_PIECES_MOST = 128;
// A step spans at most this much ground where its ray is 1700 km or more from the centre, as
// every ray the bounds decide is: from P at R - 20 km or more (or the bound is not usable), no
// steeper downward than asin 0.139, it comes no nearer than (R - 20) cos e > 1700.7 km.
constexpr double BOUND_STEP_RAD = 1.01 * SUN_RAY_STEP_KM / (LUNAR_RADIUS_KM - 20.0);
// Rays more than 8 degrees downward are not bounded as blocked (they could come nearer the
// centre); they mostly meet the ground in their first steps anyway.
constexpr double BOUND_SINE_LEAST = -0.139;
// Pieces a bin is worked out with, at most.
constexpr int BOUND_WORK_MOST = 96;

struct GroundPiece {
    double bound;  // tan e above which the piece is cleared
    double a, b;   // psi from a to b, radians
};

// The lowest and highest cells of columns c0 ... c1 (c0 <= c1) of rows r0 ... r1.
void ScanCells(const ElevationMaxima& m, std::int32_t c0, std::int32_t c1, std::int32_t r0, std::int32_t r1,
               std::uint16_t& low, std::uint16_t& high)
{
    constexpr std::size_t row_bytes = static_cast<std::size_t>(ELEVATION_COLUMNS) * 2;
    const std::size_t width_bytes = static_cast<std::size_t>(c1 - c0 + 1) * 2;
    const std::uint8_t* row =
        m.grid.data() + static_cast<std::size_t>(r0) * row_bytes + static_cast<std::size_t>(c0) * 2;
    for (std::int32_t r = r0; r <= r1; ++r, row += row_bytes)
        for (std::size_t i = 0; i < width_bytes; i += 2) {
            const std::uint16_t v = static_cast<std::uint16_t>(row[i] | (row[i + 1] << 8));
            low = std::min(low, v);
            high = std::max(high, v);
        }
}

// The lowest and highest cells of a box a few rows tall, read cell by cell (near the poles such
// a box spans many thin columns, which the blocks would merge with rows far off); false for a
// larger box.
bool FewRowsRange(const ElevationMaxima& m, const CellBox& box, std::uint16_t& low, std::uint16_t& high)
{
    constexpr std::int32_t MOST_ROWS = 3, MOST_CELLS = 192;
    if (box.every_column || box.r1 - box.r0 >= MOST_ROWS)
        return false;
    const std::int32_t columns = box.wraps ? ELEVATION_COLUMNS - box.c0 + box.c1 + 1 : box.c1 - box.c0 + 1;
    if (columns * (box.r1 - box.r0 + 1) > MOST_CELLS)
        return false;
    low = 0xFFFF;
    high = 0;
    if (box.wraps) {
        ScanCells(m, box.c0, ELEVATION_COLUMNS - 1, box.r0, box.r1, low, high);
        ScanCells(m, 0, box.c1, box.r0, box.r1, low, high);
    } else {
        ScanCells(m, box.c0, box.c1, box.r0, box.r1, low, high);
    }
    return true;
}

// The highest cell of columns c0 ... c1 (c0 <= c1) of rows r0 ... r1.
std::uint16_t ScanHighest(const ElevationMaxima& m, std::int32_t c0, std::int32_t c1, std::int32_t r0, std::int32_t r1)
{
    constexpr std::size_t row_bytes = static_cast<std::size_t>(ELEVATION_COLUMNS) * 2;
    const std::size_t width = static_cast<std::size_t>(c1 - c0 + 1);
    const std::uint8_t* row =
        m.grid.data() + static_cast<std::size_t>(r0) * row_bytes + static_cast<std::size_t>(c0) * 2;
    std::uint16_t h = 0;
    for (std::int32_t r = r0; r <= r1; ++r, row += row_bytes)
        for (std::size_t i = 0; i < width; ++i) {
            std::uint16_t v;
            if constexpr (std::endian::native == std::endian::little)
                std::memcpy(&v, row + 2 * i, 2);
            else
                v = static_cast<std::uint16_t>(row[2 * i] | (row[2 * i + 1] << 8));
            h = std::max(h, v);
        }
    return h;
}

// The highest cell of a box a few rows tall read cell by cell, else BoxHighest.
std::uint16_t FewRowsHighest(const ElevationMaxima& m, const CellBox& box)
{
    constexpr std::int32_t MOST_ROWS = 3, MOST_CELLS = 192;
    if (box.every_column || box.r1 - box.r0 >= MOST_ROWS)
        return BoxHighest(m, box);
    const std::int32_t columns = box.wraps ? ELEVATION_COLUMNS - box.c0 + box.c1 + 1 : box.c1 - box.c0 + 1;
    if (columns * (box.r1 - box.r0 + 1) > MOST_CELLS)
        return BoxHighest(m, box);
    if (box.wraps)
        return std::max(ScanHighest(m, box.c0, ELEVATION_COLUMNS - 1, box.r0, box.r1),
                        ScanHighest(m, 0, box.c1, box.r0, box.r1));
    return ScanHighest(m, box.c0, box.c1, box.r0, box.r1);
}

// sin x and cos x for |x| <= 0.26 by their series, to the rounding of the last term kept.
inline void SmallSinCos(double x, double& sine, double& cosine)
{
    const double x2 = x * x;
    sine = x * (1.0 - x2 / 6.0 * (1.0 - x2 / 20.0 * (1.0 - x2 / 42.0 * (1.0 - x2 / 72.0 * (1.0 - x2 / 110.0)))));
    cosine =
        1.0 -
        x2 / 2.0 * (1.0 - x2 / 12.0 * (1.0 - x2 / 30.0 * (1.0 - x2 / 56.0 * (1.0 - x2 / 90.0 * (1.0 - x2 / 132.0)))));
}

// The cells the piece a ... b of the bin whose middle azimuth is the horizontal unit vector h
// can lie over: every point of the piece lies within (b - a) / 2 of the piece's middle along
// the great circle and sin b < b times half the bin's width across it; the bin is widened by
// the error of the azimuth a ray is put in its bin with.
CellBox PieceCells(const ClearanceBound& cb, const Vec3& h, double a, double b)
{
    double sm = 0.0, cm = 0.0;
    SmallSinCos(0.5 * (a + b), sm, cm);
    const Vec3 c = {cm * cb.u.x + sm * h.x, cm * cb.u.y + sm * h.y, cm * cb.u.z + sm * h.z};
    const double horizontal = std::sqrt(c.x * c.x + c.y * c.y);
    const double rho = 0.5 * (b - a) + b * (0.5 * BIN_RAD + 2.0 * ROUGH_ERROR_RAD) + 1e-9;
    return CapCells(RoughDegrees(RoughAtan2(c.y, c.x)), RoughDegrees(RoughAtan2(c.z, horizontal)),
                    (1.0 + 1e-9) / horizontal, rho, ROUGH_ERROR_RAD);
}

// (rc cos psi - |P|) / (rc sin psi): the tan e of the ray from P that passes psi at radius rc.
double TangentAt(const ClearanceBound& cb, double rc, double psi)
{
    double sine = 0.0, cosine = 0.0;
    SmallSinCos(psi, sine, cosine);
    return (rc * cosine - cb.r) / (rc * sine);
}

// The tan e below which a ray is under the sphere of radius rc at psi = a and at psi = b, and
// so over the whole of a ... b (|Q| is highest at an end of it).
double UnderTangent(const ClearanceBound& cb, double rc, double a, double b)
{
    return std::min(TangentAt(cb, rc, a), TangentAt(cb, rc, b));
}

// The tan e below which every ray of the bin is blocked within the piece of ground one step
// long around psi = mid, or -1e300 where that is not known: a piece of one step's length holds
// a step of every ray not steeper downward than BOUND_SINE_LEAST, and a ray below the lowest
// cell under the piece all along it is blocked there, if not before (it cannot pass the top
// before, having started under it).
double BlockedTangent(const ClearanceBound& cb, const ElevationMaxima& maxima, const Vec3& h, double mid)
{
    const double half = 0.5 * BOUND_STEP_RAD;
    const double a = std::max(mid - half, BOUND_STEP_RAD);
    const double b = a + BOUND_STEP_RAD;
    std::uint16_t low = 0, high = 0;
    if (!FewRowsRange(maxima, PieceCells(cb, h, a, b), low, high))
        return -1e300;
    const double rc = (LUNAR_RADIUS_KM - 10.0 - BOUND_SLACK_KM) + static_cast<double>(low) * 0.0005;
    return UnderTangent(cb, rc, a, b);
}

// The tan e that clears the piece a ... b of the bin whose middle azimuth has cosine ca and
// sine sa. Every point of the piece lies within (b - a) / 2 of the piece's middle along the
// great circle and sin b times half the bin's width across it; the bin is widened by the
// error of the azimuth a ray is put in its bin with.
double PieceBound(const ClearanceBound& cb, const ElevationMaxima& maxima, const Vec3& h, double a, double b)
{
    const CellBox box = PieceCells(cb, h, a, b);
    const double rc =
        (LUNAR_RADIUS_KM - 10.0 + BOUND_SLACK_KM) + static_cast<double>(FewRowsHighest(maxima, box)) * 0.0005;
    // Over psi, the bound falls where rc >= |P|; else it rises up to psi = acos(rc / |P|),
    // where the ray grazes the sphere of radius rc, and falls after.
    return TangentAt(cb, rc, rc >= cb.r ? a : std::clamp(std::acos(rc / cb.r), a, b));
}

void PushPiece(GroundPiece* heap, int& n, const GroundPiece& piece)
{
    int i = n++;
    while (i > 0 && heap[(i - 1) / 2].bound < piece.bound) {
        heap[i] = heap[(i - 1) / 2];
        i = (i - 1) / 2;
    }
    heap[i] = piece;
}

GroundPiece PopPiece(GroundPiece* heap, int& n)
{
    const GroundPiece top = heap[0];
    const GroundPiece last = heap[--n];
    int i = 0;
    for (;;) {
        int child = 2 * i + 1;
        if (child >= n)
            break;
        if (child + 1 < n && heap[child + 1].bound > heap[child].bound)
            ++child;
        if (!(heap[child].bound > last.bound))
            break;
        heap[i] = heap[child];
        i = child;
    }
    if (n > 0)
        heap[i] = last;
    return top;
}

// Works out the bin's bounds. Any piece's bound is a floor the bin's bound may take, and the
// piece that held up a neighbouring bin mostly holds up this one too: it is tried first, and
// no piece under it is looked at. Then the pieces are split highest bound first until the
// highest bound left belongs to a piece too short to split (or the work allowed runs out):
// that bound is the bin's.
void WorkOutBin(ClearanceBound& cb, const ElevationMaxima& maxima, int bin)
{
    const double azimuth = -PI + (static_cast<double>(bin) + 0.5) * BIN_RAD;
    const double ca = std::cos(azimuth), sa = std::sin(azimuth);
    const Vec3 h = {ca * cb.across.x + sa * cb.along.x, ca * cb.across.y + sa * cb.along.y,
                    ca * cb.across.z + sa * cb.along.z};
    // The first step, 0.5 km along a ray no steeper than the bound takes, is farther than this.
    const double first = 0.5 * std::sqrt(1.0 - BOUND_SINE_MOST * BOUND_SINE_MOST) / (cb.r + 0.5) * (1.0 - 1e-6);
    // The ray must also rise above the top within the bound's reach, one step short of it:
    // then its last step, the first above the top, lies within the reach too.
    const double reach = BOUND_FAR_RAD - BOUND_STEP_RAD;
    const double rt = LUNAR_RADIUS_KM + cb.top_km + BOUND_SLACK_KM;
    double floor = (rt * std::cos(reach) - cb.r) / (rt * std::sin(reach));
    double critical = 0.0;
    for (const int other : {bin == 0 ? CLEARANCE_BINS - 1 : bin - 1, bin == CLEARANCE_BINS - 1 ? 0 : bin + 1}) {
        const double psi = cb.critical[other];
        if (!(psi > 0.0))
            continue;
        const double half = 0.5 * BOUND_LEAF_RAD;
        const double a = std::clamp(psi - half, first, BOUND_FAR_RAD - 2.0 * half);
        const double bound = PieceBound(cb, maxima, h, a, a + 2.0 * half);
        if (bound > floor) {
            floor = bound;
            critical = a + half;
        }
    }
    GroundPiece heap[BOUND_PIECES_MOST];
    int n = 0;
    for (double a = first; a < BOUND_FAR_RAD;) {
        const double b = std::min(2.0 * a, BOUND_FAR_RAD);
        const double bound = PieceBound(cb, maxima, h, a, b);
        if (bound > floor)
            PushPiece(heap, n, {bound, a, b});
        a = b;
    }
    double tangent = floor;
    for (int spent = 0; n > 0; spent += 2) {
        const GroundPiece piece = PopPiece(heap, n);
        tangent = piece.bound;
        if (piece.b - piece.a <= BOUND_LEAF_RAD || n + 2 > BOUND_PIECES_MOST || spent >= BOUND_WORK_MOST) {
            critical = 0.5 * (piece.a + piece.b);
            break;
        }
        const double mid = 0.5 * (piece.a + piece.b);
        const GroundPiece halves[2] = {{PieceBound(cb, maxima, h, piece.a, mid), piece.a, mid},
                                       {PieceBound(cb, maxima, h, mid, piece.b), mid, piece.b}};
        for (const GroundPiece& half : halves)
            if (half.bound > floor)
                PushPiece(heap, n, half);
    }
    const double sine = tangent / std::sqrt(1.0 + tangent * tangent);
    cb.sine[bin] = sine > BOUND_SINE_MOST ? 2.0 : sine + 1e-11;
    cb.known[bin] = 1;
    if (critical > 0.0) {
        cb.critical[bin] = critical;
        // The ground that holds the bin's rays up may also hold the lower ones down.
        const double below = BlockedTangent(cb, maxima, h, critical);
        if (below > -1e299)
            cb.block_sine[bin] = below / std::sqrt(1.0 + below * below) - 1e-11;
    }
}

}  // namespace

void StartClearanceBound(const Vec3& p_km, double max_elevation_m, ClearanceBound& out)
{
    out.p = p_km;
    out.r = Length(p_km);
    out.top_km = max_elevation_m / 1000.0;
    std::fill(std::begin(out.sine), std::end(out.sine), 2.0);
    std::fill(std::begin(out.known), std::end(out.known), std::uint8_t{0});
    out.bound_clear = 0;
    out.bound_blocked = 0;
    std::fill(std::begin(out.block_sine), std::end(out.block_sine), -2.0);
    std::fill(std::begin(out.critical), std::end(out.critical), 0.0);
    // A point above the top, or not finite, has every ray marched.
    out.usable = std::isfinite(out.r) && std::isfinite(out.top_km) && out.r > LUNAR_RADIUS_KM - 20.0 &&
                 out.r <= LUNAR_RADIUS_KM + out.top_km;
    if (!out.usable)
        return;
    out.u = {p_km.x / out.r, p_km.y / out.r, p_km.z / out.r};
    const Vec3 axis = std::fabs(out.u.z) < 0.9 ? Vec3{0.0, 0.0, 1.0} : Vec3{1.0, 0.0, 0.0};
    const Vec3 across = Cross(axis, out.u);
    const double n = Length(across);
    out.across = {across.x / n, across.y / n, across.z / n};
    out.along = Cross(out.u, out.across);
}

bool RayClearsTerrainBounded(const Vec3& dir, const ElevationMaxima& maxima, ClearanceBound& bound,
                             std::int64_t& witness)
{
    if (bound.usable) {
        // Most rays that stay blocked hour after hour are settled by the step that blocked them
        // an hour before: only the others need a bin.
        const March first = MarchFrom(bound.p, bound.r, dir, maxima, bound.top_km, witness, true);
        if (first != March::Open)
            return first == March::Clear;
        const double q = Dot(dir, bound.u);
        // The bound takes unit directions; a ray's azimuth comes within 1.2e-5 radians, which
        // the bins are widened by.
        if (q <= BOUND_SINE_MOST && std::fabs(Dot(dir, dir) - 1.0) <= 1e-12) {
            const double azimuth = RoughAtan2(Dot(dir, bound.along), Dot(dir, bound.across));
            const int bin = std::clamp(static_cast<int>((azimuth + PI) / BIN_RAD), 0, CLEARANCE_BINS - 1);
            if (!bound.known[bin])
                WorkOutBin(bound, maxima, bin);
            if (q >= bound.sine[bin]) {
                ++bound.bound_clear;
                witness = 0;
                return true;
            }
            if (q < bound.block_sine[bin] && q >= BOUND_SINE_LEAST) {
                ++bound.bound_blocked;
                return false;
            }
        }
    }
    return MarchClears(bound.p, bound.r, dir, maxima, bound.top_km, witness);
}

SampleSun SampleSunFast(const SunPosition& sun, const ProfileSample& sample, const ElevationMaxima& maxima,
                        double max_elevation_m)
{
    std::int64_t witness = 0;
    return SunFast(sun, sample.lon, sample.lat, sample.elevation_m, maxima, max_elevation_m, witness);
}

SampleLight PointLight(const SunPosition& sun, double lon, double lat, double elevation_m,
                       const ElevationMaxima& maxima, double max_elevation_m)
{
    std::int64_t witness = 0;
    return SunFast(sun, lon, lat, elevation_m, maxima, max_elevation_m, witness).light;
}

void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, const ElevationMaxima& maxima,
                       double max_elevation_m, std::vector<SampleSun>& out)
{
    out.clear();
    out.reserve(profile.samples.size());
    std::int64_t witness = 0;
    for (const ProfileSample& s : profile.samples)
        out.push_back(SunFast(sun, s.lon, s.lat, s.elevation_m, maxima, max_elevation_m, witness));
}

const ElevationMaxima& GridMaxima(ByteSpan elevation)
{
    // Built at the first light of a run, not at start-up; kept for the run.
    static ElevationMaxima maxima;
    if (maxima.grid.data() != elevation.data() || maxima.grid.size() != elevation.size())
        BuildElevationMaxima(elevation, maxima);
    return maxima;
}

void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, ByteSpan elevation,
                       double max_elevation_m, std::vector<SampleSun>& out)
{
    ComputeProfileSun(profile, sun, GridMaxima(elevation), max_elevation_m, out);
}
