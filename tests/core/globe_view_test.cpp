#include <gtest/gtest.h>

#include <cmath>

#include "terrain/globe_view.h"
#include "terrain/sphere.h"
#include "terrain/transect_edit.h"
#include "tests/support/test_terrain.h"

namespace {

// 760 x 292 at 96 DPI: r = 146 at zoom 1, centre (400, 260).
constexpr PixelRect EXAMPLE_MAP = {20, 114, 780, 406};

class GlobeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        MapRect = EXAMPLE_MAP;
        GlobeOn = true;
    }
    void TearDown() override { GlobeOn = false; }
};

double AngleBetween(GeoPoint a, GeoPoint b)
{
    return RadToDeg(CentralAngle(UnitVector(a), UnitVector(b)));
}

struct Centre {
    double lon, lat;
};

// Every pixel of the disc goes to a point that the forward rule puts back on that pixel, and
// points of the visible hemisphere come back from their pixel within the pixel's size.
TEST_F(GlobeViewTest, RoundTripsOverTheDisc)
{
    const Centre centres[] = {{0, 0}, {30, 45}, {-120, -45}, {0, 90}, {77, -90}, {179.9, 10}, {-180, -30}};
    for (const Centre c : centres) {
        View = {c.lon, c.lat, 1.0};
        int on_globe = 0;
        for (std::int32_t y = MapRect.top; y < MapRect.bottom; y += 3)
            for (std::int32_t x = MapRect.left; x < MapRect.right; x += 3) {
                const GeoHit hit = ScreenToGeo({x, y});
                const double X = (x - 400.0) / 146.0;
                const double Y = (260.0 - y) / 146.0;
                ASSERT_EQ(hit.valid, std::sqrt(X * X + Y * Y) <= 1.0) << x << ", " << y;
                if (!hit.valid)
                    continue;
                ++on_globe;
                ASSERT_GE(hit.point.lon, -180.0);
                ASSERT_LT(hit.point.lon, 180.0);
                const GlobePlace back = GlobeGeoToScreen(hit.point);
                ASSERT_TRUE(back.visible) << c.lon << " " << c.lat << " at " << x << ", " << y;
                ASSERT_EQ(back.pixel.x, x) << c.lon << " " << c.lat << " at " << x << ", " << y;
                ASSERT_EQ(back.pixel.y, y) << c.lon << " " << c.lat << " at " << x << ", " << y;
            }
        EXPECT_GT(on_globe, 7000);
        // Forward then inverse: the point comes back within the size of a pixel.
        for (double dlat = -89.5; dlat < 90; dlat += 7.3)
            for (double dlon = -179; dlon < 180; dlon += 11.7) {
                const GeoPoint g = {WrapLongitude(c.lon + dlon), dlat};
                const GlobePlace place = GlobeGeoToScreen(g);
                if (!place.visible || !PointInRect(MapRect, place.pixel))
                    continue;
                const GeoHit hit = ScreenToGeo(place.pixel);
                if (!hit.valid) {
                    // Rounded to a pixel just off the disc: only at the limb.
                    EXPECT_GT(AngleBetween(g, {c.lon, c.lat}), 80.0);
                    continue;
                }
                // A pixel spans 1 / 146 of the radius; near the limb it spans more of the arc.
                const double cos_c =
                    std::sqrt(std::max(0.0, 1.0 - std::pow(std::sin(DegToRad(AngleBetween(g, {c.lon, c.lat}))), 2)));
                const double slack = RadToDeg(1.0 / 146.0) / std::max(cos_c, 0.08);
                EXPECT_LT(AngleBetween(hit.point, g), slack) << g.lon << " " << g.lat;
            }
    }
}

TEST_F(GlobeViewTest, CentreAndLimb)
{
    View = {40, -20, 1.0};
    const GeoHit centre = ScreenToGeo({400, 260});
    ASSERT_TRUE(centre.valid);
    EXPECT_EQ(centre.point.lon, 40.0);
    EXPECT_EQ(centre.point.lat, -20.0);
    // The limb pixel exactly r east of the centre is on the globe, 90 degrees away; one more
    // is off it, and so is a pixel outside MapRect however near the centre it is.
    const GeoHit limb = ScreenToGeo({546, 260});
    ASSERT_TRUE(limb.valid);
    EXPECT_NEAR(AngleBetween(limb.point, {40, -20}), 90.0, 1e-9);
    EXPECT_FALSE(ScreenToGeo({547, 260}).valid);
    EXPECT_TRUE(ScreenToGeo({400, 114}).valid);  // r = 146 above the centre: the top row
    EXPECT_FALSE(ScreenToGeo({400, 113}).valid);
    // The point 90 degrees away is visible (cos c = 0), one a hair beyond is not.
    View = {0, 0, 1.0};
    EXPECT_TRUE(GlobeGeoToScreen({90, 0}).visible);
    EXPECT_FALSE(GlobeGeoToScreen({90.001, 0}).visible);
    EXPECT_EQ(GlobeGeoToScreen({90, 0}).pixel.x, 546);
    EXPECT_EQ(GlobeGeoToScreen({0, 90}).pixel.y, 114);
}

TEST_F(GlobeViewTest, ZoomKeepsTheAnchorsPoint)
{
    struct ZoomCase {
        Centre centre;
        double zoom, factor;
        PixelPoint anchor;
    };
    const ZoomCase cases[] = {{{0, 0}, 1, 2, {480, 200}},      {{10, 60}, 1, 4, {300, 170}},
                              {{-170, 85}, 2, 2, {420, 140}},  {{20, -80}, 8, 0.5, {410, 250}},
                              {{100, 0}, 4, 2.0, {700, 380}},  {{0, 89}, 1, 1.5, {400, 130}},
                              {{45, 45}, 64, 0.25, {405, 262}}};
    for (const ZoomCase& z : cases) {
        View = {z.centre.lon, z.centre.lat, z.zoom};
        const GeoHit before = ScreenToGeo(z.anchor);
        ASSERT_TRUE(before.valid);
        ZoomAt(z.factor, z.anchor);
        EXPECT_DOUBLE_EQ(View.zoom, std::clamp(z.zoom * z.factor, 1.0, 64.0));
        const GlobePlace after = GlobeGeoToScreen(before.point);
        EXPECT_TRUE(after.visible);
        EXPECT_LE(std::abs(after.pixel.x - z.anchor.x), 1) << z.centre.lon << " " << z.centre.lat;
        EXPECT_LE(std::abs(after.pixel.y - z.anchor.y), 1) << z.centre.lon << " " << z.centre.lat;
    }
    // Off the globe the zoom acts about the centre.
    View = {12, 34, 2.0};
    ZoomAt(2.0, {21, 115});
    EXPECT_EQ(View.centre_lon, 12.0);
    EXPECT_EQ(View.centre_lat, 34.0);
    EXPECT_EQ(View.zoom, 4.0);
}

TEST_F(GlobeViewTest, DragAndStepsMoveByTheCentresScale)
{
    // r pi / 180 pixels per degree at the centre: 146 pi / 180 at zoom 1.
    const double p = 146.0 * PI / 180.0;
    PanView(10, -4);
    EXPECT_DOUBLE_EQ(View.centre_lon, -10.0 / p);
    EXPECT_DOUBLE_EQ(View.centre_lat, -4.0 / p);
    // Past a pole the latitude is clamped.
    View = {0, 80, 1.0};
    PanView(0, 400);
    EXPECT_EQ(View.centre_lat, 90.0);
    View = {0, -85, 2.0};
    for (int i = 0; i < 10; ++i)
        StepView(ArrowKey::Down);
    EXPECT_EQ(View.centre_lat, -90.0);
    View = {0, 0, 1.0};
    StepView(ArrowKey::Up);
    EXPECT_DOUBLE_EQ(View.centre_lat, 24.0 / p);
    // A drag at the centre: the point under the pointer follows it there.
    View = {30, 20, 4.0};
    const GeoHit under = ScreenToGeo({400, 260});
    PanView(5, 3);
    const GlobePlace moved = GlobeGeoToScreen(under.point);
    EXPECT_LE(std::abs(moved.pixel.x - 405), 1);
    EXPECT_LE(std::abs(moved.pixel.y - 263), 1);
}

TEST_F(GlobeViewTest, ToggleKeepsTheViewAndResetStaysOnTheGlobe)
{
    GlobeOn = false;
    View = {33, -44, 8.0};
    MapDirty = false;
    ToggleGlobe();
    EXPECT_TRUE(GlobeOn);
    EXPECT_TRUE(MapDirty);
    EXPECT_EQ(View.centre_lon, 33.0);
    EXPECT_EQ(View.centre_lat, -44.0);
    EXPECT_EQ(View.zoom, 8.0);
    ResetView();
    EXPECT_TRUE(GlobeOn);
    EXPECT_EQ(View.zoom, 1.0);
    ToggleGlobe();
    EXPECT_FALSE(GlobeOn);
}

TEST_F(GlobeViewTest, PasteOutOfSightCentresOnThePathsMiddle)
{
    View = {0, 0, 8.0};
    // Both ends visible in the panel: the view stays.
    PlaceTransect({-0.5, 0.2}, {0.5, -0.2});
    EXPECT_EQ(View.zoom, 8.0);
    EXPECT_EQ(View.centre_lon, 0.0);
    // A transect near the south pole brings the globe there, at zoom 1.
    PlaceTransect({-60, -87}, {120, -88});
    EXPECT_EQ(View.zoom, 1.0);
    const GeoPoint mid = GreatCircleMidpoint({-60, -87}, {120, -88});
    EXPECT_EQ(View.centre_lon, mid.lon);
    EXPECT_EQ(View.centre_lat, mid.lat);
    EXPECT_LT(View.centre_lat, -89.0);
    EXPECT_TRUE(GlobeGeoToScreen({-60, -87}).visible);
    EXPECT_TRUE(GlobeGeoToScreen({120, -88}).visible);
    // An end on the hidden side is out of sight even where its pixel lies in the panel.
    View = {0, 0, 1.0};
    PlaceTransect({10, 0}, {170, 0});
    EXPECT_NEAR(AngleBetween({View.centre_lon, View.centre_lat}, {90, 0}), 0.0, 1e-9);
}

TEST_F(GlobeViewTest, MidpointOfTheShorterArc)
{
    const GeoPoint m = GreatCircleMidpoint({170, 0}, {-170, 0});
    EXPECT_NEAR(std::fabs(m.lon), 180.0, 1e-9);
    EXPECT_NEAR(m.lat, 0.0, 1e-9);
    const GeoPoint q = GreatCircleMidpoint({0, 80}, {180, 80});
    EXPECT_NEAR(q.lat, 90.0, 1e-9);
}

}  // namespace
