// The sphere's helpers that the sampler, the grids' slopes and the copied table share:
// angle units, unit vectors and the great circle's direction. Included by .cpp files only,
// so that its short names meet nobody else's.
#pragma once

#include <cmath>

#include "terrain/geo_types.h"

constexpr double PI = 3.14159265358979323846;
// pi / 180 rounded once, which is also what PI / 180.0 gives.
constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
static_assert(PI / 180.0 == RADIANS_PER_DEGREE);

inline double DegToRad(double degrees)
{
    return degrees * RADIANS_PER_DEGREE;
}

inline double RadToDeg(double radians)
{
    return radians / RADIANS_PER_DEGREE;
}

// asin of the dot product of two unit vectors, in degrees. The product may round a hair past
// 1 (the Sun straight over a point): it is clamped to -1 ... 1 first, so the angle is never
// NaN. Every asin(s . u) of the program goes through here.
inline double ClampedAsinDeg(double dot)
{
    return RadToDeg(std::asin(dot > 1.0 ? 1.0 : dot < -1.0 ? -1.0 : dot));
}

struct Vec3 {
    double x, y, z;
};

// The point on the unit sphere: x toward longitude 0 on the equator, y toward 90 east,
// z toward the north pole.
Vec3 UnitVector(GeoPoint p);

Vec3 Cross(Vec3 a, Vec3 b);
double Dot(Vec3 a, Vec3 b);
double Length(Vec3 v);

// The angle between two unit vectors in radians, 0 ... pi, from their cross and dot
// products: well conditioned for short arcs too.
double CentralAngle(Vec3 a, Vec3 b);

// The shorter great-circle arc from A to B as the sampler walks it: from a along the unit
// tangent t, theta radians (0 ... pi). Coincident or antipodal ends give a x b no
// direction; any great circle through a then serves, and theta still says how far to go.
struct GreatCircleArc {
    Vec3 a, t;
    double theta;
};
GreatCircleArc ArcBetween(GeoPoint A, GeoPoint B);

// The initial azimuth in radians, clockwise from north, of the great circle from a toward
// b. Meaningless where a is a pole or b is a or its antipode: the caller rules those out.
double InitialAzimuth(Vec3 a, Vec3 b);
