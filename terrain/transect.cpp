#include "terrain/transect.h"

#include <cmath>
#include <cstddef>

ElevationProfile Profile;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;

struct Vec3 {
    double x, y, z;
};

Vec3 UnitVector(GeoPoint p)
{
    const double lon = p.lon * RADIANS_PER_DEGREE;
    const double lat = p.lat * RADIANS_PER_DEGREE;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

void SampleTransect(ElevationProfile& profile, GeoPoint A, GeoPoint B, const TerrainData& terrain)
{
    const Vec3 a = UnitVector(A);
    const Vec3 b = UnitVector(B);
    Vec3 w = Cross(a, b);
    const double s = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    double d = a.x * b.x + a.y * b.y + a.z * b.z;
    if (d < -1.0)
        d = -1.0;
    if (d > 1.0)
        d = 1.0;
    const double theta = std::atan2(s, d);

    // Coincident or antipodal ends give a x b no direction; any great circle through a
    // then serves, and theta (about 0 or about pi) still says how far to go.
    if (s < 1e-12) {
        const Vec3 u = std::fabs(a.z) < 0.9 ? Vec3{0.0, 0.0, 1.0} : Vec3{0.0, 1.0, 0.0};
        w = Cross(a, u);
    }

    Vec3 t = Cross(w, a);
    const double tl = 1.0 / std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    t = {t.x * tl, t.y * tl, t.z * tl};

    int n = static_cast<int>(std::ceil(theta / (PI / 180.0) * 32.0));
    if (n < 1)
        n = 1;

    profile.samples.resize(static_cast<std::size_t>(n) + 1);
    profile.length_km = theta * LUNAR_RADIUS_KM;

    for (int i = 0; i <= n; ++i) {
        const double sigma = (static_cast<double>(i) * theta) / static_cast<double>(n);
        const double cs = std::cos(sigma);
        const double sn = std::sin(sigma);
        const Vec3 p{t.x * sn + a.x * cs, t.y * sn + a.y * cs, t.z * sn + a.z * cs};
        double lon = std::atan2(p.y, p.x) / RADIANS_PER_DEGREE;
        double lat = std::atan2(p.z, std::hypot(p.x, p.y)) / RADIANS_PER_DEGREE;
        if (i == 0) {
            lon = A.lon;
            lat = A.lat;
        } else if (i == n) {
            lon = B.lon;
            lat = B.lat;
        }
        const double e = ElevationAt(terrain.elevation, lon, lat);
        profile.samples[static_cast<std::size_t>(i)] = {lon, lat, e};
        if (i == 0) {
            profile.min_m = e;
            profile.max_m = e;
        } else {
            if (e < profile.min_m)
                profile.min_m = e;
            if (e > profile.max_m)
                profile.max_m = e;
        }
    }
}
