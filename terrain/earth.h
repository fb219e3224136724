// Stand-in until the Earth's position and light come from their own branch: the agreed
// declarations, with a plain Earth fixed over (0, 0).
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/geo_types.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"

struct EarthPosition {
    double x, y, z;           // km, from the Moon's centre to the Earth's, in the maps' frame
    double sub_lon, sub_lat;  // degrees, the sub-Earth point, lon in [-180, 180)
    double distance_km;
};

EarthPosition EarthAt(UtcSeconds moment);

enum class EarthView : std::uint8_t { InView, HiddenByTerrain, BelowHorizon };
struct SampleEarth {
    double elevation_deg;
    EarthView view;
};

SampleEarth SampleEarthPlain(const EarthPosition& earth, const ProfileSample& sample, ByteSpan elevation,
                             double max_m);
SampleEarth SampleEarthFast(const EarthPosition& earth, const ProfileSample& sample, const ElevationMaxima& maxima,
                            double max_m);
void ComputeProfileEarth(const ElevationProfile& profile, const EarthPosition& earth, const ElevationMaxima& maxima,
                         double max_m, std::vector<SampleEarth>& out);
