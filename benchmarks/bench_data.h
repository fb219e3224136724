// A full-size elevation grid and relief image for the benchmarks, with content that
// varies from cell to cell so that no lookup can be folded away.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/datasets.h"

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
