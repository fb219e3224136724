#include "terrain/sunlight.h"

#include <cmath>

#include "terrain/sphere.h"

double SunElevationDeg(const SunPosition& sun, double lon, double lat)
{
    const Vec3 u = UnitVector({lon, lat});
    return RadToDeg(std::asin(Dot({sun.x, sun.y, sun.z}, u)));
}

SampleSun SampleSunPlain(const SunPosition& sun, const ProfileSample& sample, ByteSpan elevation,
                         double max_elevation_m)
{
    const Vec3 u = UnitVector({sample.lon, sample.lat});
    const Vec3 s = {sun.x, sun.y, sun.z};
    SampleSun result = {RadToDeg(std::asin(Dot(s, u))), SampleLight::Night};
    if (!(result.elevation_deg > 0.0))
        return result;
    const double r = LUNAR_RADIUS_KM + sample.elevation_m / 1000.0;
    const Vec3 p = {r * u.x, r * u.y, r * u.z};
    const double top_km = max_elevation_m / 1000.0;
    for (std::int64_t k = 1;; ++k) {
        const double d = static_cast<double>(k) * SUN_RAY_STEP_KM;
        const Vec3 q = {p.x + d * s.x, p.y + d * s.y, p.z + d * s.z};
        const double height_km = Length(q) - LUNAR_RADIUS_KM;
        const double lon = RadToDeg(std::atan2(q.y, q.x));
        const double lat = RadToDeg(std::atan2(q.z, std::hypot(q.x, q.y)));
        if (height_km * 1000.0 < ElevationAt(elevation, lon, lat)) {
            result.light = SampleLight::Shadow;
            return result;
        }
        if (height_km > top_km) {
            result.light = SampleLight::Lit;
            return result;
        }
    }
}

double GridMaxElevation(ByteSpan elevation)
{
    std::uint16_t highest = 0;
    for (std::size_t i = 0; i + 1 < elevation.size(); i += 2) {
        const std::uint16_t v = static_cast<std::uint16_t>(elevation[i] | (elevation[i + 1] << 8));
        if (v > highest)
            highest = v;
    }
    return DecodeElevation(highest);
}

void ComputeProfileSun(const ElevationProfile& profile, const SunPosition& sun, ByteSpan elevation,
                       double max_elevation_m, std::vector<SampleSun>& out)
{
    out.clear();
    out.reserve(profile.samples.size());
    for (const ProfileSample& sample : profile.samples)
        out.push_back(SampleSunPlain(sun, sample, elevation, max_elevation_m));
}
