// The Earth seen from the Moon: the geocentric Moon of the lunar series that the Sun's position
// already evaluates (terrain/sun.cpp: the main terms of ELP-2000/82 as Meeus tabulates them),
// reversed, brought to the J2000 equator and turned into the body-fixed frame by the same IAU
// 2009 rotation model. Against the full series and the same rotation, the sub-Earth point
// stays within some 0.01 degrees and the distance within a few km over 1900-2100.
//
// Light time is neglected: the Earth is where it is at the moment, not where it was when the
// light that reaches the Moon left it, about 1.3 s earlier. The Moon turns by 2e-4 degrees in
// that time and the Earth moves some 1.3 km about it: far below what the rest costs.
#include "terrain/earth.h"

#include <cmath>

#include "terrain/datasets.h"
#include "terrain/sphere.h"

EarthPosition EarthAtTt(double days_tt)
{
    EarthPosition e = {};
    EarthFromMoonKm(days_tt, e.x, e.y, e.z);
    e.distance_km = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    e.sub_lon = WrapLongitude(RadToDeg(std::atan2(e.y, e.x)));
    e.sub_lat = RadToDeg(std::atan2(e.z, std::hypot(e.x, e.y)));
    return e;
}

EarthPosition EarthAt(UtcSeconds moment)
{
    return EarthAtTt(DaysTtAt(moment));
}
