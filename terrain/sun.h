// Where the Sun stands, seen from the Moon's centre, at a moment in UTC, in the frame of the
// maps (the mean Earth / polar axis frame of the elevation and relief grids).
#pragma once

#include "terrain/moment.h"

struct SunPosition {
    // Unit vector toward the Sun's centre: x toward longitude 0 on the equator, y toward 90
    // east, z toward the north pole (the axes of UnitVector in terrain/sphere.h).
    double x, y, z;
    double subsolar_lon;  // degrees, [-180, 180)
    double subsolar_lat;  // degrees
    double colongitude;   // 90 - subsolar_lon, degrees in [0, 360)
};

// TT - UTC in seconds at a UTC moment: the leap seconds plus 32.184 s from 1972 on, a
// published Delta T table before.
double TtMinusUtcSeconds(UtcSeconds moment);

// A UTC moment as TT days from J2000.0 (2000-01-01 12:00 TT), what SunAtTt and EarthAtTt take:
// whole seconds first, then the fraction of TT - UTC, exact to the microsecond.
double DaysTtAt(UtcSeconds moment);

// The Sun's direction at the moment, light time included (the Sun where it was when the
// light that arrives at the moment left it).
SunPosition SunAt(UtcSeconds moment);

// The same for a moment given in TT, as days from J2000.0 (2000-01-01 12:00 TT): what SunAt
// evaluates once the moment is in TT.
SunPosition SunAtTt(double days_tt);

// The vector from the Moon's centre to the Earth's, in km in the maps' frame, at a moment in
// TT days from J2000.0: the geocentric Moon of the series SunAtTt evaluates, reversed and
// turned the same way. Geometric (terrain/earth.h says why that serves).
void EarthFromMoonKm(double days_tt, double& x, double& y, double& z);
