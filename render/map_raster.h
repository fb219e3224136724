// The cached relief raster of the map panel: one 32-bit pixel per pixel of MapRect,
// rebuilt only while MapDirty is set, so that a frame caused by a hover or a pick costs
// one copy and no relief lookups.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/geo_types.h"

// RGB(21, 62, 65): every pixel that shows no part of the Moon.
constexpr std::uint32_t MAP_BACKGROUND_PIXEL = 0x153E41;

// width x height pixels of MapRect, row-major from its top-left corner, each 0x00RRGGBB
// (in memory blue, green, red, 0: a 32-bit top-down device-independent bitmap).
extern std::vector<std::uint32_t> MapPixels;

// A relief pixel whose elevation cell gets no direct sunlight, while light is on: each colour
// channel halved.
constexpr std::uint32_t NightPixel(std::uint32_t pixel)
{
    return (pixel >> 1) & 0x7F7F7Fu;
}

// The light of the light mode on a relief pixel whose texel is taken for position: while
// LightOn its NightPixel where the elevation cell that holds the position is not lit
// (MapCellUnlit, computed and kept when not yet known), otherwise the pixel itself, as it is
// while the cells' light cannot be had. The globe's raster applies the map's light through it.
std::uint32_t LitMapPixel(std::uint32_t pixel, GeoPoint position);

// Fills MapPixels for the current MapRect size and view from the relief image and
// clears MapDirty. The storage is reused when the new size fits. While LightOn, a pixel is
// its NightPixel where the elevation cell that ElevationAt reads for its position (the one
// ScreenToGeo gives, which its texel is taken for) is not lit (MapCellUnlit); when the light of
// the cells in view cannot be had (no storage, no workers), the map is drawn as with light off.
// While GlobeOn, the globe's raster instead (render/globe_raster.h).
void RebuildMapPixels();

// False when MapRect has no pixels (nothing to draw; MapDirty keeps its value).
// Otherwise rebuilds MapPixels first if MapDirty is set, and returns true.
bool PrepareMapPixels();
