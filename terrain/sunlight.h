// Sunlight on the Moon's terrain: the Sun's elevation over the horizontal plane of the sphere
// at a point, and whether the ray from the point toward the Sun clears the terrain, which
// alone decides whether the point is lit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/geo_types.h"
#include "terrain/sun.h"

enum class SampleLight : std::uint8_t { Lit, Shadow, Night };

struct SampleSun {
    double elevation_deg;  // asin(s . u), negative below the horizon
    SampleLight light;
};

// The march's step along the ray toward the Sun, in km.
constexpr double SUN_RAY_STEP_KM = 0.5;

struct Vec3;  // terrain/sphere.h

// asin(s . u) in degrees for the point (lon, lat), clamped (ClampedAsinDeg): never NaN.
double SunElevationDeg(const SunPosition& sun, double lon, double lat);

// The definition of the light of a point, step by step: with p_km = (R + z / 1000) u and dir
// a unit vector toward a distant source, Q_k = p_km + k * 0.5 km * dir for k = 1, 2, 3, ...;
// the ray is blocked (false) as soon as (|Q_k| - R) * 1000 is below ElevationAt(Q_k), and
// clears (true) once |Q_k| - R exceeds max_elevation_m / 1000. Whatever the sign of dir . u:
// a ray that starts downward descends, then rises as the sphere curves away under it, and
// once above the top it cannot come down again. A ray that is not finite is blocked.
bool RayClearsTerrainPlain(const Vec3& p_km, const Vec3& dir, ByteSpan elevation, double max_elevation_m);

// The definition's sample: its Sun elevation e, and Lit when the ray toward the Sun clears
// the terrain, else Shadow when e > 0 and Night when e <= 0 (so Lit with e <= 0 is possible:
// a peak past the terminator).
SampleSun SampleSunPlain(const SunPosition& sun, const ProfileSample& sample, ByteSpan elevation,
                         double max_elevation_m);

// The light of any point (lon, lat) at elevation_m metres, by the definition.
SampleLight PointLightPlain(const SunPosition& sun, double lon, double lat, double elevation_m, ByteSpan elevation,
                            double max_elevation_m);

// The highest elevation of the grid in metres (what the march may stop above).
double GridMaxElevation(ByteSpan elevation);

// Block maxima of the elevation grid, in its stored values, which bound the terrain under a run
// of the march's steps: levels of 4 x 4 to 1024 x 1024 cells, and the highest cell of every
// row for the caps around the poles. About 2.8 MB.
constexpr int MAXIMA_FIRST_LEVEL = 2;
constexpr int MAXIMA_LAST_LEVEL = 10;
struct ElevationMaxima {
    ByteSpan grid;              // the grid they bound
    std::uint16_t highest = 0;  // the grid's highest and lowest cells
    std::uint16_t lowest = 0;
    std::vector<std::uint16_t> row_highest;                  // ELEVATION_ROWS values
    std::vector<std::uint16_t> blocks;                       // every level, row by row
    std::size_t level_start[MAXIMA_LAST_LEVEL + 1] = {};     // index of a level's first block
    std::int32_t level_columns[MAXIMA_LAST_LEVEL + 1] = {};  // blocks across a level
};

// Builds the maxima of the grid (a pass over it: some milliseconds).
void BuildElevationMaxima(ByteSpan elevation, ElevationMaxima& out);

// The maxima of the program's grid, built at the first call and again whenever it is given
// another grid (by its address and size). The one home of the grid's highest elevation:
// DecodeElevation(GridMaxima(elevation).highest). Called on the UI thread, which hands the
// maxima to any workers: the marches only read them, as many at once as there are threads.
const ElevationMaxima& GridMaxima(ByteSpan elevation);

// RayClearsTerrainPlain's answer by the march that skips every run of steps the maxima show
// to lie above the terrain, and evaluates the others as the definition does: identical for
// every input.
bool RayClearsTerrain(const Vec3& p_km, const Vec3& dir, const ElevationMaxima& maxima, double max_elevation_m);

// The same, trying first the step `witness` (0 for none) that blocked a nearby ray, such as the
// same point's ray an hour before; it becomes the step that blocks this ray, or 0 when the ray
// clears. Identical to RayClearsTerrain whatever the witness.
bool RayClearsTerrainFrom(const Vec3& p_km, const Vec3& dir, const ElevationMaxima& maxima, double max_elevation_m,
                          std::int64_t& witness);

// SampleSunPlain's and PointLightPlain's results by that march.
SampleSun SampleSunFast(const SunPosition& sun, const ProfileSample& sample, const ElevationMaxima& maxima,
                        double max_elevation_m);
SampleLight PointLight(const SunPosition& sun, double lon, double lat, double elevation_m,
                       const ElevationMaxima& maxima, double max_elevation_m);

// The arc tangent of y / x that the march's bounds place positions with, within 1.2e-5
// radians; exposed for its test.
double RoughAtan2ForTest(double y, double x);

// The light of every sample of the profile, sample for sample identical to SampleSunPlain,
// computed as fast as the definition allows. out gets one entry per sample.
void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, const ElevationMaxima& maxima,
                       double max_elevation_m, std::vector<SampleSun>& out);

// The same with the grid's maxima (GridMaxima).
void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, ByteSpan elevation,
                       double max_elevation_m, std::vector<SampleSun>& out);
