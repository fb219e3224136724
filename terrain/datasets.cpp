#include "terrain/datasets.h"

#include <cmath>

TerrainData Terrain;

double WrapLongitude(double lon)
{
    const double w = lon - std::floor((lon + 180.0) / 360.0) * 360.0;
    // Just below +180 (179.99999999999997, say) the quotient rounds up to a whole number,
    // and the formula alone would give a hair below -180: outside the range every caller
    // relies on. The value it meant lies one turn up.
    return w < -180.0 ? w + 360.0 : w;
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

double ElevationAt(ByteSpan elevation, double lon, double lat)
{
    const std::int32_t col = GridColumn(lon, ELEVATION_COLUMNS);
    const std::int32_t row = GridRow(lat, ELEVATION_ROWS);
    const std::size_t at = (static_cast<std::size_t>(row) * ELEVATION_COLUMNS + static_cast<std::size_t>(col)) * 2;
    const auto v = static_cast<std::uint16_t>(elevation[at] | (elevation[at + 1] << 8));
    return DecodeElevation(v);
}
