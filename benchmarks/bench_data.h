// A full-size elevation grid and relief image for the benchmarks, with content that
// varies from cell to cell so that no lookup can be folded away.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/sun.h"

inline const std::vector<std::uint8_t>& BenchElevationBlock()
{
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> b(ELEVATION_GRID_BYTES);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        return b;
    }();
    return block;
}

inline const std::vector<std::uint8_t>& BenchReliefBlock()
{
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> b(RELIEF_IMAGE_BYTES);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>((i * 2246822519u) >> 11);
        return b;
    }();
    return block;
}

inline TerrainData BenchTerrain()
{
    return {ByteSpan(BenchReliefBlock()), ByteSpan(BenchElevationBlock())};
}

// The Sun on the horizon of a view's centre (degrees), 1.2 degrees north of its east: the
// terminator crosses every view of the map's and the globe's benchmarks, at every zoom, near
// its middle, about as steep as the Sun's lunar latitudes (within 1.6 degrees) make it.
inline SunPosition SunOnHorizonOf(double centre_lon, double centre_lat)
{
    constexpr double RAD = 0.017453292519943295;
    const double lon = centre_lon * RAD;
    const double lat = centre_lat * RAD;
    const double c = std::cos(1.2 * RAD);
    const double t = std::sin(1.2 * RAD);
    SunPosition sun = {};
    sun.x = -c * std::sin(lon) - t * std::sin(lat) * std::cos(lon);
    sun.y = c * std::cos(lon) - t * std::sin(lat) * std::sin(lon);
    sun.z = t * std::cos(lat);
    return sun;
}
