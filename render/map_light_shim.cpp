// Stand-in for the mended light of a point until the core's own lands: the definition's march
// from a point whatever the Sun's elevation. Removed when the core provides PointLight.
#include <cmath>

#include "render/map_light_shim.h"
#include "terrain/sphere.h"

SampleLight PointLightPlain(const SunPosition& sun, double lon, double lat, double elevation_m, ByteSpan elevation,
                            double max_elevation_m)
{
    const Vec3 u = UnitVector({lon, lat});
    const Vec3 s = {sun.x, sun.y, sun.z};
    const double e = Dot(s, u);
    const double r = LUNAR_RADIUS_KM + elevation_m / 1000.0;
    const Vec3 p = {r * u.x, r * u.y, r * u.z};
    const double top_km = max_elevation_m / 1000.0;
    for (std::int64_t k = 1;; ++k) {
        const double d = static_cast<double>(k) * SUN_RAY_STEP_KM;
        const Vec3 q = {p.x + d * s.x, p.y + d * s.y, p.z + d * s.z};
        const double height_km = Length(q) - LUNAR_RADIUS_KM;
        const double qlon = RadToDeg(std::atan2(q.y, q.x));
        const double qlat = RadToDeg(std::atan2(q.z, std::hypot(q.x, q.y)));
        if (height_km * 1000.0 < ElevationAt(elevation, qlon, qlat))
            return e > 0.0 ? SampleLight::Shadow : SampleLight::Night;
        if (height_km > top_km)
            return SampleLight::Lit;
    }
}

SampleLight PointLight(const SunPosition& sun, double lon, double lat, double elevation_m,
                       const ElevationMaxima& maxima, double max_elevation_m)
{
    return PointLightPlain(sun, lon, lat, elevation_m, maxima.grid, max_elevation_m);
}
