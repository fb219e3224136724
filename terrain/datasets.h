// The two embedded grids and how a longitude and latitude address them.
//
// Both grids are global equirectangular rasters, stored row by row without header or
// padding; row 0 is the northernmost (upper edge at +90), column 0 the westernmost (left
// edge at -180). Every lookup takes the one cell that contains the point: no interpolation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int IDR_RELIEF_IMAGE = 101;
constexpr int IDR_ELEVATION_GRID = 102;

constexpr std::int32_t RELIEF_COLUMNS = 8192;
constexpr std::int32_t RELIEF_ROWS = 4096;
constexpr std::int32_t RELIEF_ROW_STRIDE = RELIEF_COLUMNS * 3;  // 24,576 bytes
constexpr std::uint32_t RELIEF_IMAGE_BYTES = 100663296u;        // 8192 x 4096 x RGB

constexpr std::int32_t ELEVATION_COLUMNS = 5760;
constexpr std::int32_t ELEVATION_ROWS = 2880;
constexpr std::uint32_t ELEVATION_GRID_BYTES = 33177600u;  // 5760 x 2880 x uint16

using ByteSpan = std::span<const std::uint8_t>;

// Read-only blocks of the running executable's own resources: never copied, written or
// freed. Both are present whenever the main window exists.
struct TerrainData {
    ByteSpan relief;     // RELIEF_IMAGE_BYTES, or empty before loading
    ByteSpan elevation;  // ELEVATION_GRID_BYTES, or empty before loading
};

extern TerrainData Terrain;

// lon - floor((lon + 180) / 360) * 360, in [-180, 180): 180 and 540 become -180,
// 179.999 stays, -180 stays. Computed without rounding, so it is exactly that for every
// finite lon, however large; never a negative zero (-0 and -360 give 0). Not finite gives
// NaN.
double WrapLongitude(double lon);

// Column of the cell containing lon in a grid of W columns, in [0, W - 1]. A longitude
// exactly on an interior cell edge belongs to the cell east of it.
std::int32_t GridColumn(double lon, std::int32_t W);

// Row of the cell containing lat in a grid of H rows, in [0, H - 1]. A latitude exactly
// on an interior edge belongs to the cell south of it; -90 and below give the last row,
// anything north of +90 row 0.
std::int32_t GridRow(double lat, std::int32_t H);

// Texel of the relief image packed as 0x00RRGGBB.
std::uint32_t ReliefColor(ByteSpan relief, std::int32_t col, std::int32_t row);

// Stored value v decoded as v * 0.5 - 10000 metres.
double DecodeElevation(std::uint16_t v);

// Elevation in metres of the cell of the 5760 x 2880 grid that contains (lon, lat).
double ElevationAt(ByteSpan elevation, double lon, double lat);

// Rise of the terrain per metre toward east and toward north (metres per metre).
struct TerrainGradient {
    double east;
    double north;
};

// Horn's 3 x 3 gradient of cell (col, row) in a global grid of `columns` x `rows` 16-bit
// cells laid out like the elevation grid: columns wrap around the globe, and beyond a pole
// lies the same polar row half the globe away, mirrored (the cell north-east of column c in
// row 0 is column c - 1 + columns / 2 of row 0; likewise south of the last row). The
// spacing is that of the cell's centre latitude on the lunar sphere, so an east-west step
// shrinks with cos(latitude).
TerrainGradient GridGradient(ByteSpan grid, std::int32_t columns, std::int32_t rows, std::int32_t col,
                             std::int32_t row);

// The gradient of the elevation grid's cell that holds (lon, lat): the cell ElevationAt reads.
TerrainGradient ElevationGradientAt(ByteSpan elevation, double lon, double lat);
