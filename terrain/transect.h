// Great-circle transect sampler.
#pragma once

#include "terrain/datasets.h"
#include "terrain/geo_types.h"

// The program's one profile. Only SampleTransect fills it; only PickPoint empties it.
extern ElevationProfile Profile;

// Walks the shorter great-circle arc from a to b in n equal steps of at most 1/32 degree
// (n >= 1, so 2 to 5761 samples), looking up each sample's elevation. The first and last
// samples are exactly a and b as passed. The sample list keeps its storage between calls.
void SampleTransect(ElevationProfile& profile, GeoPoint a, GeoPoint b, const TerrainData& terrain);
