// Sunlight on the profile's samples: the Sun's elevation over the horizontal plane of the
// sphere at a sample, and whether terrain between the sample and the Sun shades it.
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

// asin(s . u) in degrees for the point (lon, lat).
double SunElevationDeg(const SunPosition& sun, double lon, double lat);

// The definition, step by step: with P = (R + z / 1000) u in km and Q_k = P + k * 0.5 km * s
// for k = 1, 2, 3, ..., a sample with elevation above 0 is in shadow as soon as
// (|Q_k| - R) * 1000 is below ElevationAt(Q_k), and lit once |Q_k| - R exceeds
// max_elevation_m / 1000; at night when the elevation is 0 or below.
SampleSun SampleSunPlain(const SunPosition& sun, const ProfileSample& sample, ByteSpan elevation,
                         double max_elevation_m);

// The highest elevation of the grid in metres (what the march may stop above).
double GridMaxElevation(ByteSpan elevation);

// Block maxima of the elevation grid, in its stored values, which bound the terrain under a run
// of the march's steps: levels of 4 x 4 to 1024 x 1024 cells, and the highest cell of every
// row for the caps around the poles. About 2.8 MB.
constexpr int MAXIMA_FIRST_LEVEL = 2;
constexpr int MAXIMA_LAST_LEVEL = 10;
struct ElevationMaxima {
    ByteSpan grid;  // the grid they bound
    std::uint16_t highest = 0;
    std::vector<std::uint16_t> row_highest;                  // ELEVATION_ROWS values
    std::vector<std::uint16_t> blocks;                       // every level, row by row
    std::size_t level_start[MAXIMA_LAST_LEVEL + 1] = {};     // index of a level's first block
    std::int32_t level_columns[MAXIMA_LAST_LEVEL + 1] = {};  // blocks across a level
};

// Builds the maxima of the grid (a pass over it: some milliseconds).
void BuildElevationMaxima(ByteSpan elevation, ElevationMaxima& out);

// SampleSunPlain's result by the march that skips every run of steps the maxima show to lie
// above the terrain, and evaluates the others as the definition does.
SampleSun SampleSunFast(const SunPosition& sun, const ProfileSample& sample, const ElevationMaxima& maxima,
                        double max_elevation_m);

// The light of every sample of the profile, sample for sample identical to SampleSunPlain,
// computed as fast as the definition allows. out gets one entry per sample.
void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, const ElevationMaxima& maxima,
                       double max_elevation_m, std::vector<SampleSun>& out);

// The same with maxima of its own: built at the first call, and again only when it is given
// another grid (by its address and size: the program's grid never changes while it runs).
void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, ByteSpan elevation,
                       double max_elevation_m, std::vector<SampleSun>& out);
