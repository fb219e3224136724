// The globe: a second projection of the map panel, the orthographic view of the sphere
// centred on the view centre, north up. It keeps MapView (centre and zoom) and changes only
// how pixels and lunar points are paired; the map's own projection stays as it is while the
// globe is off. The program starts in the map view.
#pragma once

#include "terrain/geo_types.h"
#include "terrain/map_view.h"

// True while the map panel shows the globe. Written only by ToggleGlobe.
extern bool GlobeOn;

// Switches between the map and the globe, keeping centre and zoom; rebuilds the raster.
void ToggleGlobe();

// The globe's radius in pixels: min(width, height) of MapRect x 0.5 x zoom.
double GlobeRadius();

// Pixels per degree of arc at the globe's centre, r x pi / 180: what a drag or an arrow
// step moves the centre by.
double GlobePixelsPerDegree();

// The point of the sphere seen at (X, Y), in units of the radius from the globe's centre,
// east and north positive, for a view centred on (centre_lon, centre_lat): valid when
// sqrt(X^2 + Y^2) <= 1. Every pixel's point is worked out by this one computation.
GeoHit GlobeInverse(double X, double Y, double centre_lon, double centre_lat);

// The lunar point under a client pixel while the globe is on; invalid outside MapRect and
// off the globe.
GeoHit GlobeScreenToGeo(PixelPoint p);

// The rounded client pixel of a lunar point on the globe, and whether it lies on the
// visible hemisphere (the cosine of its distance from the centre is 0 or more).
struct GlobePlace {
    bool visible;
    PixelPoint pixel;
};
GlobePlace GlobeGeoToScreen(GeoPoint g);

// Whether a lunar point is on the visible hemisphere: on the map, always.
bool PointVisible(GeoPoint g);

// Centres the view on g at the zoom it has (what Shift+G and a paste that is out of sight
// use); NormalizeView follows.
void CentreGlobeOn(GeoPoint g);

// The globe's zoom about an anchor pixel, as ZoomAt calls it while the globe is on: the
// lunar point under the anchor stays under it when the anchor is on the globe (as near as
// the new radius allows: zooming out can push it past the limb, where it stays on the
// limb); otherwise the zoom acts about the centre.
void GlobeZoomAt(double factor, PixelPoint anchor);

// The midpoint of the shorter great circle from a to b.
GeoPoint GreatCircleMidpoint(GeoPoint a, GeoPoint b);
