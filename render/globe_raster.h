// The relief raster of the globe: MapPixels while GlobeOn, rebuilt while MapDirty is set
// as the map's is. Each pixel on the globe shows the texel of the point GlobeInverse gives
// for it (with the light of the map applied as on the map); the others are background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Fills MapPixels for the current MapRect size and view and clears MapDirty. Pixel for
// pixel the same as GlobePixelsDirect, without its inverse trigonometry per pixel.
void RebuildGlobePixels();

// The globe's pixels from GlobeInverse evaluated for every pixel on its own: the
// definition that RebuildGlobePixels is held to.
void GlobePixelsDirect(std::vector<std::uint32_t>& out);

// The rows of one rebuild, shared by the threads that raster them: each row is written by
// the one thread that took it, so any number of threads may share the work.
struct GlobeWork;

// The pixels of the panel a rebuild covers.
std::size_t GlobeWorkPixels(const GlobeWork& work);

// How many threads a rebuild of `pixels` pixels is worth on `processors` processors: 1 (the
// calling thread alone) for a small panel, up to 8.
int GlobeWorkers(std::size_t pixels, int processors);

// A worker: rasters the rows it takes until none is left. Touches no window and no global
// state but the rows of MapPixels it takes: any thread may run it.
void GlobeRows(GlobeWork& work);

// What the platform lends the globe's rebuild.
struct GlobeRasterPlatform {
    // Runs GlobeRows(work) on threads of its own beside the calling thread, which runs it too,
    // and returns when they are done. A thread that cannot be started takes nothing: the
    // others take its rows. Null: the calling thread does all the rows.
    void (*run)(GlobeWork& work);
};
extern GlobeRasterPlatform GlobeRasterHooks;
