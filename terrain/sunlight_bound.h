// One point's bound of the rays that clear the terrain, beside the marches of terrain/sunlight.h.
#pragma once

#include <cstdint>

#include "terrain/sphere.h"
#include "terrain/sunlight.h"

// One point's bounds of its rays, for the many rays a point sends over a span of hours: around
// the point, in bins of azimuth, the elevation above which every ray of the bin clears, from
// the maxima of the ground it passes over on its way up, and one below which every ray of the
// bin is blocked, from the lowest cells of the ground that holds the bin up. A ray between them
// is marched. A bin is worked out when a ray first needs it (some microseconds), so the bound
// pays only over many rays. About 9 KB, kept where the caller keeps it: it allocates nothing.
constexpr int CLEARANCE_BINS = 360;
struct ClearanceBound {
    Vec3 p = {}, u = {};                              // the point P in km and P / |P|
    Vec3 across = {}, along = {};                     // two horizontal unit vectors at P, the azimuth's axes
    double r = 0.0, top_km = 0.0;                     // |P|, and the top the marches stop above
    bool usable = false;                              // false: every ray is marched
    double sine[CLEARANCE_BINS] = {};                 // the sine of a bin's elevation, above 1 for none
    double block_sine[CLEARANCE_BINS] = {};           // the sine below which a bin's rays are blocked
    double critical[CLEARANCE_BINS] = {};             // psi of the ground that holds a bin up, 0 for none
    std::uint8_t known[CLEARANCE_BINS] = {};          // whether a bin is worked out
    std::int64_t bound_clear = 0, bound_blocked = 0;  // rays the bound decided, as it goes
};

// Sets the bound up for the point p_km (no bin worked out yet).
void StartClearanceBound(const Vec3& p_km, double max_elevation_m, ClearanceBound& out);

// RayClearsTerrainFrom's answer for a ray from the bound's point: by the witness when it still
// blocks the ray, else by the bounds where they decide it (witness then 0 for a ray that
// clears, unchanged for one that is blocked), else by the march. Identical to RayClearsTerrain
// for every input.
bool RayClearsTerrainBounded(const Vec3& dir, const ElevationMaxima& maxima, ClearanceBound& bound,
                             std::int64_t& witness);
