#include "terrain/sphere.h"

#include <cmath>

Vec3 UnitVector(GeoPoint p)
{
    const double lon = DegToRad(p.lon);
    const double lat = DegToRad(p.lat);
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(Vec3 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double CentralAngle(Vec3 a, Vec3 b)
{
    return std::atan2(Length(Cross(a, b)), Dot(a, b));
}

GreatCircleArc ArcBetween(GeoPoint A, GeoPoint B)
{
    const Vec3 a = UnitVector(A);
    const Vec3 b = UnitVector(B);
    Vec3 w = Cross(a, b);
    const double s = Length(w);
    double d = Dot(a, b);
    if (d < -1.0)
        d = -1.0;
    if (d > 1.0)
        d = 1.0;
    const double theta = std::atan2(s, d);
    if (s < 1e-12) {
        const Vec3 u = std::fabs(a.z) < 0.9 ? Vec3{0.0, 0.0, 1.0} : Vec3{0.0, 1.0, 0.0};
        w = Cross(a, u);
    }
    Vec3 t = Cross(w, a);
    const double tl = 1.0 / Length(t);
    t = {t.x * tl, t.y * tl, t.z * tl};
    return {a, t, theta};
}

double InitialAzimuth(Vec3 a, Vec3 b)
{
    // The tangent at a toward b, as the sampler walks it, against a's east and north.
    // All three share the factor cos(lat) or sin(angle), which atan2 does not see.
    const Vec3 toward = Cross(Cross(a, b), a);
    const Vec3 east = {-a.y, a.x, 0.0};
    const Vec3 north = Cross(a, east);
    return std::atan2(Dot(toward, east), Dot(toward, north));
}
