/*
 * Samples an elevation profile along a great circle: each position is a cos(sigma) + t sin(sigma),
 * turned back into longitude and latitude for the grid lookup, with the extremes gathered on the
 * way.
 */
#include "terrain/transect.h"

#include <cmath>
#include <cstddef>

#include "terrain/sphere.h"

ElevationProfile Profile;

void SampleTransect(ElevationProfile& profile, GeoPoint A, GeoPoint B, const TerrainData& terrain)
{
    const GreatCircleArc arc = ArcBetween(A, B);
    const Vec3 a = arc.a;
    const Vec3 t = arc.t;
    const double theta = arc.theta;

    // Rounding up keeps a step within 1/32 degree: 10.01 degrees gives 320.32, so 321 steps and
    // 322 samples. The floor of 1 keeps the division by n valid when the ends coincide.
    int n = static_cast<int>(std::ceil(RadToDeg(theta) * 32.0));
    if (n < 1)
        n = 1;

    profile.samples.resize(static_cast<std::size_t>(n) + 1);
    profile.length_km = theta * LUNAR_RADIUS_KM;

    for (int i = 0; i <= n; ++i) {
        const double sigma = (static_cast<double>(i) * theta) / static_cast<double>(n);
        const double cs = std::cos(sigma);
        const double sn = std::sin(sigma);
        const Vec3 p{t.x * sn + a.x * cs, t.y * sn + a.y * cs, t.z * sn + a.z * cs};
        double lon = RadToDeg(std::atan2(p.y, p.x));
        double lat = RadToDeg(std::atan2(p.z, std::hypot(p.x, p.y)));
        // The trip through sine and arc tangent rounds, so the ends are copied to stay exactly as
        // passed.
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
