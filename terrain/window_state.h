// The platform-free part of the main window's state: the panels' places, the system DPI,
// the raster cache flag and the one way the core asks for a repaint.
#pragma once

#include <cstdint>

#include "terrain/geo_types.h"
#include "terrain/mul_div.h"

// Map and chart panels in client pixels; zero until the first layout, written only by
// the layout.
extern PixelRect MapRect;
extern PixelRect ProfileRect;

// System DPI: 96 until start-up reads it; it does not change afterwards.
extern int Dpi;

// True while the cached map raster does not match MapRect's size and the view.
extern bool MapDirty;

// Asks for a repaint of the whole main window without erasing. The shell points it at
// its invalidation of the main window; until then (and in tests that leave it alone)
// the request goes nowhere. The core never paints.
extern void (*RepaintRequest)();

inline void AskForRepaint()
{
    if (RepaintRequest != nullptr)
        RepaintRequest();
}

// A 96-DPI pixel quantity at the system DPI.
inline std::int32_t ScaleToDpi(std::int32_t v)
{
    return MulDivRounded(v, Dpi, 96);
}
