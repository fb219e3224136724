/*
 * Computes pixel positions for the map overlay from the current view, with sizes given at 96 DPI
 * and scaled by ScaleToDpi.
 */
#include "render/overlay_geometry.h"

#include <cmath>

#include "terrain/window_state.h"

bool PathJoins(std::int32_t previous_x, std::int32_t x)
{
    // Widened to 64 bits first, as the difference of two 32-bit values can overflow. At 10 pixels
    // per degree a jump of 1800 joins and 1801 does not.
    const double jump = std::fabs(static_cast<double>(std::int64_t{x} - previous_x));
    return !(jump > 180.0 * PixelsPerDegree());
}

CrossArms CentreCross()
{
    const PixelPoint c = MapCenterPoint();
    const std::int32_t before = ScaleToDpi(6);
    // One more than before because the end is exclusive: 6 pixels show on each side of the centre.
    const std::int32_t after = ScaleToDpi(7);
    return {{c.x - before, c.y}, {c.x + after, c.y}, {c.x, c.y - before}, {c.x, c.y + after}};
}

MarkerPlace MarkerAt(GeoPoint point)
{
    const PixelPoint p = GeoToScreen(point);
    const std::int32_t r = ScaleToDpi(9);
    // The extra 1 makes the box 2r + 1 wide, centred on p.
    return {PointInRect(MapRect, p) && PointVisible(point), {p.x - r, p.y - r, p.x + r + 1, p.y + r + 1}};
}

MarkerPlace SunMarkAt(GeoPoint subsolar)
{
    const PixelPoint p = GeoToScreen(subsolar);
    const std::int32_t r = ScaleToDpi(6);
    return {PointInRect(MapRect, p) && PointVisible(subsolar), {p.x - r, p.y - r, p.x + r + 1, p.y + r + 1}};
}

PixelRect HoverSquare(PixelPoint p)
{
    const std::int32_t before = ScaleToDpi(3);
    const std::int32_t after = ScaleToDpi(4);
    return {p.x - before, p.y - before, p.x + after, p.y + after};
}
