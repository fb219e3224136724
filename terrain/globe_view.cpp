/*
 * Pairs client pixels with lunar points on an orthographic disc, reading centre and zoom from the
 * shared View on each call. The forward path takes a point through OffsetOf to a rounded pixel;
 * the inverse path scales a pixel by GlobeRadius and hands it to GlobeInverse. GlobeZoomAt uses
 * the inverse before the zoom changes, then solves the forward equations for a new centre.
 * Functions that change GlobeOn or View finish with NormalizeView.
 */
#include "terrain/globe_view.h"

#include <algorithm>
#include <cmath>

#include "terrain/datasets.h"
#include "terrain/sphere.h"

bool GlobeOn = false;

namespace {

double CentreX()
{
    // Widened before the sum so that two large 32-bit edges cannot overflow; edges 0 and 801 give
    // 400.5.
    return static_cast<double>(std::int64_t{MapRect.left} + MapRect.right) * 0.5;
}

double CentreY()
{
    return static_cast<double>(std::int64_t{MapRect.top} + MapRect.bottom) * 0.5;
}

// The offset of a lunar point from the globe's centre in units of the radius, and the
// cosine of its distance from the centre (visible when 0 or more).
struct GlobeOffset {
    double X, Y, cos_c;
};

GlobeOffset OffsetOf(GeoPoint g, double centre_lon, double centre_lat)
{
    const double phi0 = DegToRad(centre_lat);
    const double phi = DegToRad(g.lat);
    const double dl = DegToRad(g.lon - centre_lon);
    // X and Y alone cannot tell the near side from the far one: seen from an equatorial centre,
    // equator points 60 and 120 degrees east both have X = 0.866, but cos_c is 0.5 and -0.5.
    const double cos_c = std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(dl);
    return {std::cos(phi) * std::sin(dl),
            std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(dl), cos_c};
}

}  // namespace

void ToggleGlobe()
{
    GlobeOn = !GlobeOn;
    NormalizeView();
}

double GlobeRadius()
{
    const double width = static_cast<double>(std::int64_t{MapRect.right} - MapRect.left);
    const double height = static_cast<double>(std::int64_t{MapRect.bottom} - MapRect.top);
    return std::min(width, height) * 0.5 * View.zoom;
}

double GlobePixelsPerDegree()
{
    return GlobeRadius() * PI / 180.0;
}

GeoHit GlobeInverse(double X, double Y, double centre_lon, double centre_lat)
{
    const double rho = std::sqrt(X * X + Y * Y);
    // Written as a negation so that NaN is rejected too.
    if (!(rho <= 1.0))
        return {false, {0.0, 0.0}};
    // The formulas below divide by rho, which would be 0 / 0 here.
    if (rho == 0.0)
        return {true, {centre_lon, centre_lat}};
    const double phi0 = DegToRad(centre_lat);
    // On this projection rho is the sine of the angular distance from the centre: 0.5 means 30
    // degrees.
    const double c = std::asin(rho);
    const double cos_c = std::cos(c);
    const double sin_c = std::sin(c);
    // Rounding can take the sine a hair past 1 next to a pole, where asin has no value.
    const double phi = std::asin(std::clamp(cos_c * std::sin(phi0) + Y * sin_c * std::cos(phi0) / rho, -1.0, 1.0));
    // atan2 keeps the quadrant, so points more than 90 degrees of longitude away, seen across a
    // pole, come out right.
    const double dl = std::atan2(X * sin_c, rho * cos_c * std::cos(phi0) - Y * sin_c * std::sin(phi0));
    return {true, {WrapLongitude(centre_lon + RadToDeg(dl)), RadToDeg(phi)}};
}

GeoHit GlobeScreenToGeo(PixelPoint p)
{
    if (!PointInRect(MapRect, p))
        return {false, {0.0, 0.0}};
    const double r = GlobeRadius();
    return GlobeInverse((static_cast<double>(p.x) - CentreX()) / r, (CentreY() - static_cast<double>(p.y)) / r,
                        View.centre_lon, View.centre_lat);
}

GlobePlace GlobeGeoToScreen(GeoPoint g)
{
    const GlobeOffset o = OffsetOf(g, View.centre_lon, View.centre_lat);
    const double r = GlobeRadius();
    // A far-side point gets a pixel inside the disc as well, so callers must check `visible`
    // first.
    return {o.cos_c >= 0.0,
            {static_cast<std::int32_t>(std::lround(CentreX() + r * o.X)),
             static_cast<std::int32_t>(std::lround(CentreY() - r * o.Y))}};
}

bool PointVisible(GeoPoint g)
{
    return !GlobeOn || GlobeGeoToScreen(g).visible;
}

void CentreGlobeOn(GeoPoint g)
{
    View.centre_lon = g.lon;
    View.centre_lat = g.lat;
    NormalizeView();
}

void GlobeZoomAt(double factor, PixelPoint anchor)
{
    // Must come before the zoom changes, since the inverse depends on the radius.
    const GeoHit hit = GlobeScreenToGeo(anchor);
    View.zoom = ClampZoom(View.zoom * factor);
    if (hit.valid) {
        // The centre that shows the anchor's point at the anchor with the new radius. With
        // s = sin(dl) = X / cos(lat) and the two signs of cos(dl), Y = cos(phi0) sin(lat) -
        // sin(phi0) cos(lat) cos(dl) has up to two latitudes each; of the centres on the
        // visible side the one nearest the old centre is taken.
        const double r = GlobeRadius();
        double X = (static_cast<double>(anchor.x) - CentreX()) / r;
        double Y = (CentreY() - static_cast<double>(anchor.y)) / r;
        const double rho = std::sqrt(X * X + Y * Y);
        // After zooming out the anchor may lie off the smaller disc; X = 2, Y = 0 becomes the limb
        // point X = 1.
        if (rho > 1.0) {
            X /= rho;
            Y /= rho;
        }
        const double lat = DegToRad(hit.point.lat);
        const double cl = std::cos(lat);
        const double s = cl > 0.0 ? std::clamp(X / cl, -1.0, 1.0) : 0.0;
        const Vec3 old_centre = UnitVector({View.centre_lon, View.centre_lat});
        // Below any dot product of unit vectors, so the first acceptable centre wins; if none is,
        // the old centre stays.
        double best = -2.0;
        GeoPoint chosen = {View.centre_lon, View.centre_lat};
        for (const double sign : {1.0, -1.0}) {
            const double cos_dl = sign * std::sqrt(std::max(0.0, 1.0 - s * s));
            const double A = std::sin(lat);
            const double B = cl * cos_dl;
            const double norm = std::hypot(A, B);
            if (!(norm > 0.0))
                continue;
            // A cos(phi0) - B sin(phi0) = norm cos(phi0 + delta).
            const double delta = std::atan2(B, A);
            // For a point on the equator with X = 0, Y = 0.5 and sign 1, delta is 90 and base 60
            // degrees, giving -30 and -150; the latter is no latitude and is dropped.
            const double base = std::acos(std::clamp(Y / norm, -1.0, 1.0));
            for (const double phi0 : {base - delta, -base - delta}) {
                const double lat0 = RadToDeg(std::remainder(phi0, 2.0 * PI));
                if (!(std::fabs(lat0) <= 90.0))
                    continue;
                const GeoPoint c = {WrapLongitude(hit.point.lon - RadToDeg(std::atan2(s, cos_dl))), lat0};
                if (OffsetOf(hit.point, c.lon, c.lat).cos_c < 0.0)
                    continue;
                const double closeness = Dot(UnitVector(c), old_centre);
                if (closeness > best) {
                    best = closeness;
                    chosen = c;
                }
            }
        }
        View.centre_lon = chosen.lon;
        View.centre_lat = chosen.lat;
    }
    NormalizeView();
}

GeoPoint GreatCircleMidpoint(GeoPoint a, GeoPoint b)
{
    const GreatCircleArc arc = ArcBetween(a, b);
    const double h = arc.theta * 0.5;
    const Vec3 m = {arc.a.x * std::cos(h) + arc.t.x * std::sin(h), arc.a.y * std::cos(h) + arc.t.y * std::sin(h),
                    arc.a.z * std::cos(h) + arc.t.z * std::sin(h)};
    const double lat = RadToDeg(std::atan2(m.z, std::hypot(m.x, m.y)));
    // At a pole every longitude fits, so 0 is chosen.
    const double lon = (m.x == 0.0 && m.y == 0.0) ? 0.0 : RadToDeg(std::atan2(m.y, m.x));
    return {WrapLongitude(lon), lat};
}
