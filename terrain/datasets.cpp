#include "terrain/datasets.h"

#include <cmath>

#include "terrain/geo_types.h"
#include "terrain/sphere.h"

TerrainData Terrain;

double WrapLongitude(double lon)
{
    // The remainder is exact for every finite double, and so is the one shift by a turn
    // that follows (both operands lie within a factor of two of each other): no rounding
    // anywhere, at any magnitude. Adding zero turns the -0 of -360 into 0.
    const double r = std::fmod(lon, 360.0) + 0.0;
    if (r >= 180.0)
        return r - 360.0;
    if (r < -180.0)
        return r + 360.0;
    return r;
}

// Truncation toward zero, then the clamp to [0, count - 1]. The comparisons in double
// give the same cell as converting first and clamping after, for every value where that
// conversion is defined, and keep values far outside the grid from overflowing it.
static std::int32_t TruncateToCell(double x, std::int32_t count)
{
    if (x >= static_cast<double>(count))
        return count - 1;
    if (!(x >= 0.0))
        return 0;
    return static_cast<std::int32_t>(x);
}

// The order of the arithmetic is part of the contract: the final truncation decides on
// which side of a cell edge a value falls.
std::int32_t GridColumn(double lon, std::int32_t W)
{
    const double w = WrapLongitude(lon);
    const double x = (w + 180.0) * static_cast<double>(W) / 360.0;
    return TruncateToCell(x, W);
}

std::int32_t GridRow(double lat, std::int32_t H)
{
    const double y = (90.0 - lat) * static_cast<double>(H) / 180.0;
    return TruncateToCell(y, H);
}

std::uint32_t ReliefColor(ByteSpan relief, std::int32_t col, std::int32_t row)
{
    const std::size_t at = static_cast<std::size_t>(row) * RELIEF_ROW_STRIDE + static_cast<std::size_t>(col) * 3;
    return (std::uint32_t{relief[at]} << 16) | (std::uint32_t{relief[at + 1]} << 8) | relief[at + 2];
}

double DecodeElevation(std::uint16_t v)
{
    return static_cast<double>(v) * 0.5 - 10000.0;
}

// The elevation of cell (col, row) of a grid of `columns` little-endian 16-bit cells a row.
static double StoredElevation(ByteSpan grid, std::int32_t columns, std::int32_t col, std::int32_t row)
{
    const std::size_t at =
        (static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(col)) * 2;
    return DecodeElevation(static_cast<std::uint16_t>(grid[at] | (grid[at + 1] << 8)));
}

double ElevationAt(ByteSpan elevation, double lon, double lat)
{
    return StoredElevation(elevation, ELEVATION_COLUMNS, GridColumn(lon, ELEVATION_COLUMNS),
                           GridRow(lat, ELEVATION_ROWS));
}

TerrainGradient GridGradient(ByteSpan grid, std::int32_t columns, std::int32_t rows, std::int32_t col, std::int32_t row)
{
    const std::int32_t west = col == 0 ? columns - 1 : col - 1;
    const std::int32_t east = col == columns - 1 ? 0 : col + 1;
    const auto z = [&](std::int32_t c, std::int32_t r) { return StoredElevation(grid, columns, c, r); };
    // Beyond a pole lies the same polar row half the globe away, seen mirrored: walking
    // north over the pole from column c, the ground to the east is west of c + columns / 2.
    const auto across = [&](std::int32_t c) { return (c + columns / 2) % columns; };
    const auto z_north = [&](std::int32_t c, std::int32_t mirrored) {
        return row == 0 ? z(across(mirrored), row) : z(c, row - 1);
    };
    const auto z_south = [&](std::int32_t c, std::int32_t mirrored) {
        return row == rows - 1 ? z(across(mirrored), row) : z(c, row + 1);
    };
    const double north_west = z_north(west, east), north_centre = z_north(col, col), north_east = z_north(east, west);
    const double south_west = z_south(west, east), south_centre = z_south(col, col), south_east = z_south(east, west);

    const double radius_m = LUNAR_RADIUS_KM * 1000.0;
    const double lat = DegToRad(90.0 - (static_cast<double>(row) + 0.5) * 180.0 / static_cast<double>(rows));
    const double dx = 2.0 * PI * radius_m * std::cos(lat) / static_cast<double>(columns);
    const double dy = PI * radius_m / static_cast<double>(rows);

    const double to_east =
        (north_east + 2.0 * z(east, row) + south_east) - (north_west + 2.0 * z(west, row) + south_west);
    const double to_north =
        (north_west + 2.0 * north_centre + north_east) - (south_west + 2.0 * south_centre + south_east);
    return {to_east / (8.0 * dx), to_north / (8.0 * dy)};
}

TerrainGradient ElevationGradientAt(ByteSpan elevation, double lon, double lat)
{
    return GridGradient(elevation, ELEVATION_COLUMNS, ELEVATION_ROWS, GridColumn(lon, ELEVATION_COLUMNS),
                        GridRow(lat, ELEVATION_ROWS));
}
