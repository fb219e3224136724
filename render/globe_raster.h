// The relief raster of the globe: MapPixels while GlobeOn, rebuilt while MapDirty is set
// as the map's is. Each pixel on the globe shows the texel of the point GlobeInverse gives
// for it (with the light of the map applied as on the map); the others are background.
#pragma once

#include <cstdint>
#include <vector>

// Fills MapPixels for the current MapRect size and view and clears MapDirty. Pixel for
// pixel the same as GlobePixelsDirect, without its inverse trigonometry per pixel.
void RebuildGlobePixels();

// The globe's pixels from GlobeInverse evaluated for every pixel on its own: the
// definition that RebuildGlobePixels is held to.
void GlobePixelsDirect(std::vector<std::uint32_t>& out);
