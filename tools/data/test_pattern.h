// The known content of the test datasets, so that a test can tell from a window pixel
// which relief texel it shows and which elevation a sample must have.
//
// Relief: the 24 bits of a texel's colour 0x00RRGGBB are the texel's index with the
// lowest row bit dropped: ((row >> 1) << 13) | col. Column 0..8191 takes the low 13 bits,
// the row pair 0..2047 the high 11 bits, so rows 2k and 2k+1 look alike. Five colours of
// the overlay and the map background never occur: the few texels whose code would be one
// of them show the code of the next column instead.
//
// Elevation: v = 20000 + 4 * (col - 2880) + 2 * (1440 - row), that is
// 2 * (col - 2880) + (1440 - row) whole metres: rising eastward by 2 m and northward by
// 1 m per cell, 0 m at cell (2880, 1440), from -7199 m (col 0, row 2879) to +7198 m.
//
// Platform-free, header only: used by the generator's own test and by the end-to-end
// tests that look at real pixels.
#pragma once

#include <cstdint>

constexpr std::int32_t TEST_PATTERN_COLUMNS = 8192;
constexpr std::int32_t TEST_PATTERN_ROWS = 4096;

// Colours the overlay draws on the map, and the pixel outside the globe.
constexpr std::uint32_t TEST_PATTERN_EXCLUDED[] = {
    0xFFE182u,  // transect path and marker A, RGB(255, 225, 130)
    0x71F2D4u,  // hover square, RGB(113, 242, 212)
    0xF6F4DBu,  // centre cross and marker B, RGB(246, 244, 219)
    0x14393Cu,  // marker labels, RGB(20, 57, 60)
    0x153E41u,  // background outside the globe, RGB(21, 62, 65)
};

inline bool TestPatternIsExcluded(std::uint32_t rgb)
{
    for (std::uint32_t excluded : TEST_PATTERN_EXCLUDED)
        if (rgb == excluded)
            return true;
    return false;
}

// Colour 0x00RRGGBB of relief texel (col, row).
inline std::uint32_t TestPatternRelief(std::int32_t col, std::int32_t row)
{
    const std::uint32_t code = (static_cast<std::uint32_t>(row >> 1) << 13) | static_cast<std::uint32_t>(col);
    // No excluded code lies in the last column, so the neighbour is always in the row.
    return TestPatternIsExcluded(code) ? code + 1u : code;
}

// Stored elevation value of cell (col, row) of the 5760 x 2880 grid.
inline std::uint16_t TestPatternElevationValue(std::int32_t col, std::int32_t row)
{
    return static_cast<std::uint16_t>(20000 + 4 * (col - 2880) + 2 * (1440 - row));
}

// The texel a colour shows: its column and the even row of its row pair (the texel
// shown is row or row + 1). False for the excluded colours, which no texel has and
// which therefore come from the overlay or the background. Exact for every texel but the
// five that stand in for an excluded code: those decode one column further east.
inline bool TestPatternTexelOf(std::uint32_t rgb, std::int32_t* col, std::int32_t* row)
{
    rgb &= 0xFFFFFFu;
    if (TestPatternIsExcluded(rgb))
        return false;
    *col = static_cast<std::int32_t>(rgb & 0x1FFFu);
    *row = static_cast<std::int32_t>(rgb >> 13) * 2;
    return true;
}
