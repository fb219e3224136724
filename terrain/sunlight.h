// Sunlight on the profile's samples: the Sun's elevation over the horizontal plane of the
// sphere at a sample, and whether terrain between the sample and the Sun shades it.
#pragma once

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

// The light of every sample of the profile, sample for sample identical to SampleSunPlain,
// computed as fast as the definition allows. out gets one entry per sample.
void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, ByteSpan elevation,
                       double max_elevation_m, std::vector<SampleSun>& out);
