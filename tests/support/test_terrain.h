// Full-size synthetic datasets whose every cell tells where it lies, so that a lookup of a
// wrong cell shows up as a wrong value. Made once per test program.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/light_state.h"
#include "terrain/datasets.h"
#include "terrain/globe_view.h"
#include "terrain/map_view.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"
#include "terrain/window_state.h"

// Stored elevation value of a cell: neighbours in a row differ by 1, in a column by 5760
// (mod 65536), so a lookup off by a cell in either direction is visible.
inline std::uint16_t TestElevationValue(std::int32_t col, std::int32_t row)
{
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(row) * 5760u + static_cast<std::uint32_t>(col)) &
                                      0xFFFFu);
}

// Relief texel: neighbours differ by 4099 across and by 7 down.
inline std::uint32_t TestReliefValue(std::int32_t col, std::int32_t row)
{
    return (static_cast<std::uint32_t>(col) * 4099u + static_cast<std::uint32_t>(row) * 7u) & 0xFFFFFFu;
}

inline const std::vector<std::uint8_t>& TestElevationBlock()
{
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> b(ELEVATION_GRID_BYTES);
        std::size_t at = 0;
        for (std::int32_t row = 0; row < ELEVATION_ROWS; ++row)
            for (std::int32_t col = 0; col < ELEVATION_COLUMNS; ++col) {
                const std::uint16_t v = TestElevationValue(col, row);
                b[at++] = static_cast<std::uint8_t>(v & 0xFF);
                b[at++] = static_cast<std::uint8_t>(v >> 8);
            }
        return b;
    }();
    return block;
}

inline const std::vector<std::uint8_t>& TestReliefBlock()
{
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> b(RELIEF_IMAGE_BYTES);
        std::size_t at = 0;
        for (std::int32_t row = 0; row < RELIEF_ROWS; ++row)
            for (std::int32_t col = 0; col < RELIEF_COLUMNS; ++col) {
                const std::uint32_t v = TestReliefValue(col, row);
                b[at++] = static_cast<std::uint8_t>(v >> 16);
                b[at++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
                b[at++] = static_cast<std::uint8_t>(v & 0xFF);
            }
        return b;
    }();
    return block;
}

inline TerrainData TestTerrain()
{
    return {ByteSpan(TestReliefBlock()), ByteSpan(TestElevationBlock())};
}

// Counts the core's repaint requests.
inline int RepaintCount = 0;
inline void CountRepaint()
{
    ++RepaintCount;
}

// Puts every piece of shared state back to its start value, with the test elevation grid
// loaded (the relief only where a test asks for it: it takes a moment to make) and
// repaints counted.
inline void ResetSharedState(bool with_relief = false)
{
    Terrain = with_relief ? TestTerrain() : TerrainData{ByteSpan(), ByteSpan(TestElevationBlock())};
    View = MapView{};
    GlobeOn = false;
    MapRect = {0, 0, 0, 0};
    ProfileRect = {0, 0, 0, 0};
    Dpi = 96;
    MapDirty = true;
    PointA = DEFAULT_POINT_A;
    PointB = DEFAULT_POINT_B;
    AwaitingB = 0;
    HoverIndex = -1;
    TransectsCompleted = 0;
    TransectHistory = {{DEFAULT_POINT_A, DEFAULT_POINT_B}};
    TransectHistoryAt = 0;
    Profile = ElevationProfile{};
    RepaintRequest = CountRepaint;
    RepaintCount = 0;
    LightOn = false;
    LightMomentSet = false;
    LightMoment = 0;
    Sun = SunPosition{};
    ProfileSun.clear();
}
