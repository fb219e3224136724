// Value types shared by every subsystem. Angles are degrees, east and north positive.
#pragma once

#include <cstdint>
#include <vector>

struct GeoPoint {
    double lon;
    double lat;
};

struct ProfileSample {
    double lon;
    double lat;
    double elevation_m;
};

// Either empty (between the first and the second pick; the numbers then still hold the
// previous transect's values) or 2 to 5761 samples from A to B, first and last exactly A and B.
struct ElevationProfile {
    std::vector<ProfileSample> samples;
    double length_km = 0.0;
    double min_m = 0.0;
    double max_m = 0.0;
};

// Client-pixel rectangle, right and bottom exclusive.
struct PixelRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct PixelPoint {
    std::int32_t x;
    std::int32_t y;
};

// Half-open hit test, the same as the platform's PtInRect.
inline bool PointInRect(const PixelRect& r, PixelPoint p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

constexpr double LUNAR_RADIUS_KM = 1737.4;
