// Elevation grids for the light's tests and benchmarks: the real grid when the build made it
// (MAROVIK_REAL_ELEVATION_FILE), and a synthetic one with what matters to shadows: rough
// hills, a deep crater with a rim, a pit at the south pole, a peak next to the north pole and a
// ridge along the 180-degree seam. And the Sun placed over a sample by its elevation and
// azimuth, and the longest profile along which the Sun grazes the ground.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/sun.h"

// The real grid, or null when the build has none.
inline const std::vector<std::uint8_t>* RealElevationBlock()
{
#ifdef MAROVIK_REAL_ELEVATION_FILE
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> b;
        if (std::FILE* f = std::fopen(MAROVIK_REAL_ELEVATION_FILE, "rb")) {
            b.resize(ELEVATION_GRID_BYTES);
            if (std::fread(b.data(), 1, b.size(), f) != b.size())
                b.clear();
            std::fclose(f);
        }
        return b;
    }();
    return block.size() == ELEVATION_GRID_BYTES ? &block : nullptr;
#else
    return nullptr;
#endif
}

namespace sun_terrain {

inline std::size_t CellIndex(std::int32_t col, std::int32_t row)
{
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(ELEVATION_COLUMNS) + static_cast<std::size_t>(col);
}

constexpr double PI_ = 3.14159265358979323846;
constexpr double RAD = PI_ / 180.0;

// Angular distance in km on the lunar sphere between (lon, lat) pairs in degrees.
inline double DistanceKm(double lon1, double lat1, double lon2, double lat2)
{
    const double a = std::sin(lat1 * RAD) * std::sin(lat2 * RAD) +
                     std::cos(lat1 * RAD) * std::cos(lat2 * RAD) * std::cos((lon1 - lon2) * RAD);
    return std::acos(std::fmax(-1.0, std::fmin(1.0, a))) * 1737.4;
}

}  // namespace sun_terrain

// Where the synthetic grid's features are.
constexpr double FEATURE_CRATER_LON = 20.0, FEATURE_CRATER_LAT = -10.0, FEATURE_CRATER_RADIUS_KM = 40.0;

inline const std::vector<std::uint8_t>& FeatureElevationBlock()
{
    using namespace sun_terrain;
    static const std::vector<std::uint8_t> block = [] {
        // Hills from products of one table per column and one per row.
        std::vector<double> c1(ELEVATION_COLUMNS), s1(ELEVATION_COLUMNS), c2(ELEVATION_COLUMNS), s2(ELEVATION_COLUMNS),
            c3(ELEVATION_COLUMNS), s3(ELEVATION_COLUMNS);
        for (std::size_t c = 0; c < c1.size(); ++c) {
            const double lon = (-180.0 + (static_cast<double>(c) + 0.5) / 16.0) * RAD;
            s1[c] = std::sin(7 * lon + 0.3), c1[c] = std::cos(7 * lon + 0.3);
            s2[c] = std::sin(23 * lon), c2[c] = std::cos(23 * lon);
            s3[c] = std::sin(61 * lon + 1.0), c3[c] = std::cos(61 * lon + 1.0);
        }
        std::vector<double> metres(static_cast<std::size_t>(ELEVATION_COLUMNS) * ELEVATION_ROWS);
        const double *ps1 = s1.data(), *ps2 = s2.data(), *pc2 = c2.data(), *ps3 = s3.data(), *pc3 = c3.data();
        for (std::int32_t r = 0; r < ELEVATION_ROWS; ++r) {
            const double lat = (90.0 - (r + 0.5) / 16.0) * RAD;
            const double a = 1200.0 * std::cos(5 * lat);
            const double b1 = 600.0 * std::cos(17 * lat), b2 = 600.0 * std::sin(17 * lat);
            const double d1 = 250.0 * std::cos(53 * lat), d2 = 250.0 * std::sin(53 * lat);
            double* out = metres.data() + CellIndex(0, r);  // plain pointers: the test builds are unoptimized
            for (std::int32_t c = 0; c < ELEVATION_COLUMNS; ++c) {
                // A little roughness from a hash of the cell, +-60 m.
                const std::uint32_t h =
                    (static_cast<std::uint32_t>(r) * 5760u + static_cast<std::uint32_t>(c)) * 2654435761u;
                const double rough = static_cast<double>(h >> 24) / 255.0 * 120.0 - 60.0;
                const std::size_t i = static_cast<std::size_t>(c);
                out[i] = a * ps1[i] + (b1 * ps2[i] + b2 * pc2[i]) + (d1 * ps3[i] - d2 * pc3[i]) + rough;
            }
        }
        // A feature adds f(distance) over the cells within `reach` km of (lon, lat).
        const auto add = [&](double lon0, double lat0, double reach, auto f) {
            const double dlat = reach / 1737.4 / RAD + 0.1;
            for (std::int32_t r = 0; r < ELEVATION_ROWS; ++r) {
                const double lat = 90.0 - (r + 0.5) / 16.0;
                if (std::fabs(lat - lat0) > dlat)
                    continue;
                for (std::int32_t c = 0; c < ELEVATION_COLUMNS; ++c) {
                    const double lon = -180.0 + (c + 0.5) / 16.0;
                    const double d = DistanceKm(lon, lat, lon0, lat0);
                    if (d <= reach)
                        metres[CellIndex(c, r)] += f(d);
                }
            }
        };
        // The crater: a bowl 3 km deep inside a rim 800 m high.
        add(FEATURE_CRATER_LON, FEATURE_CRATER_LAT, 80.0, [](double d) {
            const double x = d / FEATURE_CRATER_RADIUS_KM;
            const double rim = 800.0 * std::exp(-(x - 1.0) * (x - 1.0) * 40.0);
            return (x < 1.0 ? -3000.0 * (1.0 - x * x) : 0.0) + rim;
        });
        add(0.0, -90.0, 30.0, [](double d) { return -4000.0 * (1.0 - d * d / 900.0); });    // polar pit
        add(45.0, 88.5, 60.0, [](double d) { return 5000.0 * std::exp(-d * d / 225.0); });  // polar peak
        // The ridge, 2 km high and some 12 km wide, along the seam from 30 S to 30 N.
        for (std::int32_t r = 0; r < ELEVATION_ROWS; ++r) {
            const double lat = 90.0 - (r + 0.5) / 16.0;
            if (std::fabs(lat) > 30.0)
                continue;
            for (std::int32_t c = 0; c < ELEVATION_COLUMNS; ++c) {
                const double lon = -180.0 + (c + 0.5) / 16.0;
                const double d = (180.0 - std::fabs(lon)) * RAD * std::cos(lat * RAD) * 1737.4;
                if (d < 30.0)
                    metres[CellIndex(c, r)] += 2000.0 * std::exp(-d * d / 36.0);
            }
        }
        std::vector<std::uint8_t> b(ELEVATION_GRID_BYTES);
        std::uint8_t* bytes = b.data();
        const double* m = metres.data();
        for (std::size_t i = 0; i < metres.size(); ++i) {
            const double v = std::floor((m[i] + 10000.0) * 2.0 + 0.5);
            const std::uint16_t stored = static_cast<std::uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v);
            bytes[2 * i] = static_cast<std::uint8_t>(stored & 0xFF);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(stored >> 8);
        }
        return b;
    }();
    return block;
}

// The Sun elevation_deg above the horizon of (lon, lat), in the direction azimuth_deg
// (clockwise from north).
inline SunPosition SunOver(double lon, double lat, double elevation_deg, double azimuth_deg)
{
    using namespace sun_terrain;
    const double lo = lon * RAD, la = lat * RAD, e = elevation_deg * RAD, az = azimuth_deg * RAD;
    const double up[3] = {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
    const double east[3] = {-std::sin(lo), std::cos(lo), 0.0};
    const double north[3] = {-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la)};
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = std::cos(e) * (std::cos(az) * north[i] + std::sin(az) * east[i]) + std::sin(e) * up[i];
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    SunPosition s = {};
    s.x = v[0] / n, s.y = v[1] / n, s.z = v[2] / n;
    s.subsolar_lon = std::atan2(s.y, s.x) / RAD;
    s.subsolar_lat = std::asin(s.z) / RAD;
    s.colongitude = std::fmod(450.0 - s.subsolar_lon, 360.0);
    return s;
}

// A and B of the longest transect (179.99 degrees, 5761 samples) along which the Sun stands
// between 0 and tilt_deg above the horizon: half of the great circle tilted by tilt_deg from
// the terminator, from 0.005 degrees past the node where it rises over the terminator.
inline void GrazingTransect(const SunPosition& sun, double tilt_deg, double& a_lon, double& a_lat, double& b_lon,
                            double& b_lat)
{
    using namespace sun_terrain;
    const double s[3] = {sun.x, sun.y, sun.z};
    // w: perpendicular to s and to the pole axis; n: the circle's pole.
    double w[3] = {s[1], -s[0], 0.0};
    const double wn = std::sqrt(w[0] * w[0] + w[1] * w[1]);
    w[0] /= wn, w[1] /= wn;
    const double t = tilt_deg * RAD;
    const double n[3] = {std::cos(t) * s[0] + std::sin(t) * w[0], std::cos(t) * s[1] + std::sin(t) * w[1],
                         std::cos(t) * s[2]};
    // node = s x n (on both circles), m = n x node (90 degrees on, the highest Sun).
    double node[3] = {s[1] * n[2] - s[2] * n[1], s[2] * n[0] - s[0] * n[2], s[0] * n[1] - s[1] * n[0]};
    const double nn = std::sqrt(node[0] * node[0] + node[1] * node[1] + node[2] * node[2]);
    for (double& x : node)
        x /= nn;
    const double m[3] = {n[1] * node[2] - n[2] * node[1], n[2] * node[0] - n[0] * node[2],
                         n[0] * node[1] - n[1] * node[0]};
    const auto at = [&](double f_deg, double& lon, double& lat) {
        const double f = f_deg * RAD;
        double p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = std::cos(f) * node[i] + std::sin(f) * m[i];
        lon = std::atan2(p[1], p[0]) / RAD;
        lat = std::atan2(p[2], std::hypot(p[0], p[1])) / RAD;
    };
    at(0.005, a_lon, a_lat);
    at(179.995, b_lon, b_lat);
}
