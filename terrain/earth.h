// Where the Earth stands in the Moon's sky: its centre seen from the Moon's centre at a moment,
// in the maps' frame, and the sub-Earth point (the libration).
#pragma once

#include "terrain/sun.h"

struct EarthPosition {
    double x, y, z;           // km, from the Moon's centre to the Earth's, in the maps' frame
    double sub_lon, sub_lat;  // degrees, the sub-Earth point, lon in [-180, 180)
    double distance_km;
};

// The Earth's position at a moment in UTC.
EarthPosition EarthAt(UtcSeconds moment);

// The same for a moment in TT, as days from J2000.0 (2000-01-01 12:00 TT).
EarthPosition EarthAtTt(double days_tt);
