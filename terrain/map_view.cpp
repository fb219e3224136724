/*
 * Converts between client pixels and longitude and latitude, and moves or zooms the view. Both
 * directions of the flat map share the scale from PixelsPerDegree and the middle of MapRect as
 * origin, so they undo each other up to pixel rounding. While GlobeOn is set, the conversions and
 * ZoomAt hand over to the globe's functions. Changes made to View here end in NormalizeView.
 */
#include "terrain/map_view.h"

#include <algorithm>
#include <cmath>

#include "terrain/datasets.h"
#include "terrain/globe_view.h"

MapView View;

namespace {

double CentreX()
{
    // Widened to 64 bits so that the sum cannot overflow. The middle may be a half pixel: edges 0
    // and 801 give 400.5.
    return static_cast<double>(std::int64_t{MapRect.left} + MapRect.right) * 0.5;
}

double CentreY()
{
    return static_cast<double>(std::int64_t{MapRect.top} + MapRect.bottom) * 0.5;
}

}  // namespace

double PixelsPerDegree()
{
    const double width = static_cast<double>(std::int64_t{MapRect.right} - MapRect.left);
    const double height = static_cast<double>(std::int64_t{MapRect.bottom} - MapRect.top);
    // The tighter side decides: 1000 x 400 pixels give min(2.22, 2.78), so the height sets the
    // scale.
    return std::min(height / 180.0, width / 360.0) * View.zoom;
}

GeoHit ScreenToGeo(PixelPoint pt)
{
    if (GlobeOn)
        return GlobeScreenToGeo(pt);
    if (!PointInRect(MapRect, pt))
        return {false, {0.0, 0.0}};
    const double p = PixelsPerDegree();
    const double dx = static_cast<double>(pt.x) - CentreX();
    const double lon = (dx / p) + View.centre_lon;
    const double lat = View.centre_lat - (static_cast<double>(pt.y) - CentreY()) / p;
    const GeoPoint g{WrapLongitude(lon), lat};
    // Tests the pixel distance, because the wrapped longitude would look valid anywhere. At 2
    // pixels per degree, a point 400 pixels from the centre is past the 360 that half the globe
    // covers.
    const bool valid = 180.0 * p >= std::fabs(dx) && std::fabs(lat) <= 90.0;
    return {valid, g};
}

PixelPoint GeoToScreen(GeoPoint g)
{
    if (GlobeOn)
        return GlobeGeoToScreen(g).pixel;
    const double p = PixelsPerDegree();
    // Wrapping the difference picks the nearest copy: from centre 170 to longitude -170 it is
    // -340, which becomes 20 degrees to the right.
    const double dl = WrapLongitude(g.lon - View.centre_lon);
    return {static_cast<std::int32_t>(std::lround(dl * p + CentreX())),
            static_cast<std::int32_t>(std::lround((View.centre_lat - g.lat) * p + CentreY()))};
}

void NormalizeView()
{
    View.centre_lon = WrapLongitude(View.centre_lon);
    if (View.centre_lat < -90.0)
        View.centre_lat = -90.0;
    else if (View.centre_lat > 90.0)
        View.centre_lat = 90.0;
    MapDirty = true;
    AskForRepaint();
}

void ZoomAt(double factor, PixelPoint anchor)
{
    if (GlobeOn) {
        GlobeZoomAt(factor, anchor);
        return;
    }
    // Taken before the zoom changes, while the anchor still shows the point to be held.
    const GeoHit hit = ScreenToGeo(anchor);
    View.zoom = ClampZoom(View.zoom * factor);
    if (hit.valid) {
        const double p = PixelsPerDegree();
        // Solves ScreenToGeo's formula for the centre at the new scale. With longitude 50 held 100
        // pixels right of the middle at 4 pixels per degree, the centre becomes 25.
        View.centre_lon = hit.point.lon - (static_cast<double>(anchor.x) - CentreX()) / p;
        View.centre_lat = (static_cast<double>(anchor.y) - CentreY()) / p + hit.point.lat;
    }
    NormalizeView();
}

void PanView(std::int32_t dx, std::int32_t dy)
{
    // On the globe the terrain follows the pointer at its centre.
    const double p = GlobeOn ? GlobePixelsPerDegree() : PixelsPerDegree();
    // The centre moves against the drag in longitude; latitude has the opposite sign because pixel
    // y grows downward.
    View.centre_lon = View.centre_lon - static_cast<double>(dx) / p;
    View.centre_lat = View.centre_lat + static_cast<double>(dy) / p;
    NormalizeView();
}

void StepView(ArrowKey key)
{
    const double p = GlobeOn ? GlobePixelsPerDegree() : PixelsPerDegree();
    if (!(p > 0.0))
        return;
    const double s = static_cast<double>(ScaleToDpi(24)) / p;
    switch (key) {
    case ArrowKey::Left: View.centre_lon -= s; break;
    case ArrowKey::Right: View.centre_lon += s; break;
    case ArrowKey::Up: View.centre_lat += s; break;
    case ArrowKey::Down: View.centre_lat -= s; break;
    }
    NormalizeView();
}

void ResetView()
{
    View.zoom = 1.0;
    View.centre_lon = 0.0;
    View.centre_lat = 0.0;
    NormalizeView();
}

PixelPoint MapCenterPoint()
{
    return {static_cast<std::int32_t>(CentreX()), static_cast<std::int32_t>(CentreY())};
}

double WheelZoomFactor(int delta)
{
    return std::pow(2.0, static_cast<double>(delta) / 120.0);
}
