#include "terrain/sun.h"

#include <cmath>

#include "terrain/datasets.h"
#include "terrain/sphere.h"

// Placeholder of low accuracy (the mean synodic month only); the real series replaces it.
double TtMinusUtcSeconds(UtcSeconds)
{
    return 69.184;
}

SunPosition SunAt(UtcSeconds moment)
{
    const double days = (static_cast<double>(moment) - 947182440.0) / 86400.0;  // 2000-01-06 18:14 UTC
    double phase = std::fmod(days / 29.530588853, 1.0);
    if (phase < 0)
        phase += 1.0;
    SunPosition sun = {};
    sun.subsolar_lon = WrapLongitude(180.0 - 360.0 * phase);
    sun.subsolar_lat = 0.0;
    const Vec3 v = UnitVector({sun.subsolar_lon, sun.subsolar_lat});
    sun.x = v.x;
    sun.y = v.y;
    sun.z = v.z;
    sun.colongitude = std::fmod(90.0 - sun.subsolar_lon + 360.0, 360.0);
    return sun;
}
