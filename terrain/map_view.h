// The map view: which lunar point sits at the middle of MapRect and how far it is zoomed,
// with the projection between client pixels and lunar coordinates.
//
// Equirectangular, uniformly scaled so that at zoom 1 the 360 x 180 degree globe just fits
// MapRect. Exactly one copy of the globe is shown, centred on centre_lon.
#pragma once

#include "terrain/geo_types.h"
#include "terrain/window_state.h"

// -180 <= centre_lon < 180, -90 <= centre_lat <= 90, 1 <= zoom <= 64 after every change.
struct MapView {
    double centre_lon = 0.0;
    double centre_lat = 0.0;
    double zoom = 1.0;
};

extern MapView View;

constexpr double MIN_ZOOM = 1.0;
constexpr double MAX_ZOOM = 64.0;

// A zoom factor held within MIN_ZOOM ... MAX_ZOOM, as both projections' zooms are.
inline double ClampZoom(double zoom)
{
    return zoom > MAX_ZOOM ? MAX_ZOOM : zoom < MIN_ZOOM ? MIN_ZOOM : zoom;
}

enum class ArrowKey { Left, Right, Up, Down };

// min(height / 180, width / 360) * zoom over MapRect; 0 while MapRect is empty.
double PixelsPerDegree();

struct GeoHit {
    bool valid;
    GeoPoint point;
};

// The lunar point under a client pixel; invalid outside MapRect, beyond the globe's band
// or beyond a pole. Longitudes come back in [-180, 180).
GeoHit ScreenToGeo(PixelPoint p);

// The rounded client pixel of a lunar point, in the copy of the globe nearest the view
// centre; possibly outside MapRect.
PixelPoint GeoToScreen(GeoPoint g);

// Wraps and clamps the centre, marks the raster dirty and asks for a repaint.
void NormalizeView();

// Zooms by factor (clamped to 1 ... 64) keeping the lunar point under anchor in place;
// an anchor that shows no point zooms about the middle of MapRect.
void ZoomAt(double factor, PixelPoint anchor);

// Moves the terrain with the pointer by (dx, dy) pixels.
void PanView(std::int32_t dx, std::int32_t dy);

// Moves the view by 24 pixels at 96 DPI. Does nothing while MapRect is empty, where the
// scale is 0 and no step has a size.
void StepView(ArrowKey key);

void ResetView();

// The middle of MapRect in whole pixels (truncated), the zoom anchor of keys and buttons.
PixelPoint MapCenterPoint();

// Zoom factor of a signed wheel delta: 120 per notch, one notch forward doubles.
double WheelZoomFactor(int delta);
