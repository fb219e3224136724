#include "render/map_raster.h"

#include <algorithm>
#include <cmath>

#include "render/map_light.h"
#include "render/globe_raster.h"
#include "terrain/datasets.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/map_view.h"
#include "terrain/window_state.h"

std::vector<std::uint32_t> MapPixels;

namespace {

// Reused between rebuilds, so that a rebuild allocates nothing once the panel stops growing.
struct RasterScratch {
    std::vector<std::int32_t> columns;       // byte offset of each column's texel in a relief row, or -1
    std::vector<std::int32_t> cell_columns;  // the elevation cell's column of each panel column, or -1
    std::vector<std::int32_t> cell_rows;     // the elevation cell's row of each panel row, or -1
    std::vector<std::int32_t> distinct_columns;
    std::vector<std::int32_t> distinct_rows;
};
RasterScratch Scratch;

// The distinct values of a list, but the -1 entries.
void Distinct(const std::vector<std::int32_t>& values, std::vector<std::int32_t>& out)
{
    out.clear();
    for (const std::int32_t v : values)
        if (v >= 0)
            out.push_back(v);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void WriteRelief(std::uint32_t* out, const std::uint8_t* row, const std::int32_t* columns, std::int32_t width)
{
    for (std::int32_t i = 0; i < width; ++i) {
        const std::int32_t c = columns[i];
        if (c < 0) {
            out[i] = MAP_BACKGROUND_PIXEL;
        } else {
            const std::uint8_t* const texel = row + c;
            out[i] = (std::uint32_t{texel[0]} << 16) | (std::uint32_t{texel[1]} << 8) | texel[2];
        }
    }
}

// The relief row with the light of the cell row: halved where the cell is not lit.
void WriteLit(std::uint32_t* out, const std::uint8_t* row, const std::int32_t* columns,
              const std::int32_t* cell_columns, std::int32_t cell_row, std::int32_t width)
{
    // Without a branch on the light, which neighbouring cells of rough ground change often:
    // an unlit pixel is shifted by one and masked as NightPixel does, a lit one by none.
    std::int32_t last = -1;
    std::uint32_t shift = 0;
    for (std::int32_t i = 0; i < width; ++i) {
        const std::int32_t c = columns[i];
        if (c < 0) {
            out[i] = MAP_BACKGROUND_PIXEL;
            continue;
        }
        const std::uint8_t* const texel = row + c;
        const std::uint32_t pixel = (std::uint32_t{texel[0]} << 16) | (std::uint32_t{texel[1]} << 8) | texel[2];
        const std::int32_t cell = cell_columns[i];
        if (cell != last) {
            shift = KnownCellLight(cell, cell_row) == CellLight::Unlit ? 1u : 0u;
            last = cell;
        }
        out[i] = (pixel >> shift) & (0xFFFFFFu ^ (shift * 0x808080u));
    }
}

}  // namespace

std::uint32_t LitMapPixel(std::uint32_t pixel, GeoPoint position)
{
    if (!LightOn || !CellLightMatches())
        return pixel;
    return MapCellUnlit(GridColumn(position.lon, ELEVATION_COLUMNS), GridRow(position.lat, ELEVATION_ROWS))
               ? NightPixel(pixel)
               : pixel;
}

void RebuildMapPixels()
{
    if (GlobeOn) {
        // The kept light made that of the moment once, before the globe's pixels ask for it.
        if (LightOn)
            MatchCellLight();
        RebuildGlobePixels();
        return;
    }
    const std::int64_t left = MapRect.left;
    const std::int64_t top = MapRect.top;
    const std::int64_t width = std::int64_t{MapRect.right} - left;
    const std::int64_t height = std::int64_t{MapRect.bottom} - top;
    if (width < 1 || height < 1) {
        // Two negative sides would otherwise make a positive pixel count.
        MapPixels.clear();
        MapDirty = false;
        return;
    }
    MapPixels.resize(static_cast<std::size_t>(width * height));

    const double ppd = PixelsPerDegree();
    const double half_globe = 180.0 * ppd;
    const double cx = static_cast<double>(left + MapRect.right) * 0.5;
    const double cy = static_cast<double>(top + MapRect.bottom) * 0.5;

    // Byte offset of each column's texel within a relief row, or -1 off the globe. The
    // test is measured from the panel's centre, so the globe is shown exactly once.
    const auto w = static_cast<std::int32_t>(width);
    Scratch.columns.assign(static_cast<std::size_t>(width), -1);
    Scratch.cell_columns.assign(static_cast<std::size_t>(width), -1);
    for (std::int64_t i = 0; i < width; ++i) {
        const double dx = static_cast<double>(left + i) - cx;
        if (half_globe >= std::fabs(dx)) {
            const double lon = dx / ppd + View.centre_lon;
            Scratch.columns[static_cast<std::size_t>(i)] = GridColumn(lon, RELIEF_COLUMNS) * 3;
            Scratch.cell_columns[static_cast<std::size_t>(i)] = GridColumn(lon, ELEVATION_COLUMNS);
        }
    }
    Scratch.cell_rows.assign(static_cast<std::size_t>(height), -1);
    for (std::int64_t r = 0; r < height; ++r) {
        const double lat = View.centre_lat - (static_cast<double>(top + r) - cy) / ppd;
        if (std::fabs(lat) <= 90.0)
            Scratch.cell_rows[static_cast<std::size_t>(r)] = GridRow(lat, ELEVATION_ROWS);
    }

    // The light of every cell in view first (mostly kept from the frames before); without it
    // the map is drawn as with light off.
    bool light = false;
    if (LightOn) {
        Distinct(Scratch.cell_columns, Scratch.distinct_columns);
        Distinct(Scratch.cell_rows, Scratch.distinct_rows);
        light = LightCellsInView(Scratch.distinct_columns, Scratch.distinct_rows);
    }

    const std::uint8_t* const relief = Terrain.relief.data();
    std::uint32_t* out = MapPixels.data();
    std::int32_t previous_texel_row = -1;
    std::int32_t previous_cell_row = -1;
    for (std::int64_t r = 0; r < height; ++r, out += width) {
        const double dy = static_cast<double>(top + r) - cy;
        const double lat = View.centre_lat - dy / ppd;
        if (!(std::fabs(lat) <= 90.0)) {
            std::fill_n(out, width, MAP_BACKGROUND_PIXEL);
            previous_texel_row = -1;
            continue;
        }
        const std::int32_t texel_row = GridRow(lat, RELIEF_ROWS);
        const std::int32_t cell_row = Scratch.cell_rows[static_cast<std::size_t>(r)];
        // Zoomed in, one texel row covers several panel rows, and a row that shows the same
        // texel row and cell row as the one above it is that row again: a copy instead of a
        // lookup per pixel.
        if (texel_row == previous_texel_row && (!light || cell_row == previous_cell_row)) {
            std::copy_n(out - width, width, out);
            continue;
        }
        const std::uint8_t* const row =
            relief + static_cast<std::size_t>(texel_row) * static_cast<std::size_t>(RELIEF_ROW_STRIDE);
        if (light)
            WriteLit(out, row, Scratch.columns.data(), Scratch.cell_columns.data(), cell_row, w);
        else
            WriteRelief(out, row, Scratch.columns.data(), w);
        previous_texel_row = texel_row;
        previous_cell_row = cell_row;
    }
    MapDirty = false;
}

bool PrepareMapPixels()
{
    if (std::int64_t{MapRect.right} - MapRect.left < 1 || std::int64_t{MapRect.bottom} - MapRect.top < 1)
        return false;
    if (MapDirty)
        RebuildMapPixels();
    return true;
}
