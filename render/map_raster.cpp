#include "render/map_raster.h"

#include <algorithm>
#include <cmath>

#include "terrain/datasets.h"
#include "terrain/map_view.h"
#include "terrain/window_state.h"

std::vector<std::uint32_t> MapPixels;

void RebuildMapPixels()
{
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
    std::vector<std::int32_t> columns(static_cast<std::size_t>(width), -1);
    for (std::int64_t i = 0; i < width; ++i) {
        const double dx = static_cast<double>(left + i) - cx;
        if (half_globe >= std::fabs(dx))
            columns[static_cast<std::size_t>(i)] = GridColumn(dx / ppd + View.centre_lon, RELIEF_COLUMNS) * 3;
    }

    const std::uint8_t* const relief = Terrain.relief.data();
    std::uint32_t* out = MapPixels.data();
    std::int32_t previous_texel_row = -1;
    for (std::int64_t r = 0; r < height; ++r) {
        const double dy = static_cast<double>(top + r) - cy;
        const double lat = View.centre_lat - dy / ppd;
        if (!(std::fabs(lat) <= 90.0)) {
            out = std::fill_n(out, width, MAP_BACKGROUND_PIXEL);
            previous_texel_row = -1;
            continue;
        }
        const std::int32_t texel_row = GridRow(lat, RELIEF_ROWS);
        // Zoomed in, one texel row covers several panel rows, and a row that shows the
        // same texel row as the one above it is that row again: a copy instead of a
        // lookup per pixel.
        if (texel_row == previous_texel_row) {
            out = std::copy_n(out - width, width, out);
            continue;
        }
        previous_texel_row = texel_row;
        const std::uint8_t* const row =
            relief + static_cast<std::size_t>(texel_row) * static_cast<std::size_t>(RELIEF_ROW_STRIDE);
        for (const std::int32_t c : columns) {
            if (c < 0) {
                *out++ = MAP_BACKGROUND_PIXEL;
            } else {
                const std::uint8_t* const texel = row + c;
                *out++ = (std::uint32_t{texel[0]} << 16) | (std::uint32_t{texel[1]} << 8) | texel[2];
            }
        }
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
