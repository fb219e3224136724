/*
 * Checks the conversion between map pixels and longitude and latitude, and the zoom, pan, step and
 * reset calls that move the view. The calls under test take no view argument: they work on the
 * shared View, MapRect and Dpi, so the fixture restores those before each test. Moves report
 * through MapDirty and RepaintCount, which tests clear by hand when they want the effect of a
 * single call. Expected values follow from 2 pixels per degree at zoom 1 and the centre (380,
 * 294).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/test_terrain.h"

namespace {

// 720 x 360 pixels: 2 pixels per degree at zoom 1, centre (380, 294).
constexpr PixelRect EXAMPLE_RECT = {20, 114, 740, 474};

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so that it cannot undo the rectangle set after it.
        ResetSharedState();
        MapRect = EXAMPLE_RECT;
    }
};

// lon and lat are compared only when valid is true; the zeros in the invalid rows are filler.
struct ScreenCase {
    PixelPoint p;
    bool valid;
    double lon, lat;
};

TEST_F(MapViewTest, ScreenToGeoExamples)
{
    // Offsets from the centre are divided by 2: x 739 gives (739 - 380) / 2 = 179.5, and y 114
    // gives (294 - 114) / 2 = 90, since y grows downwards.
    const ScreenCase cases[] = {
        {{380, 294}, true, 0.0, 0.0},    {{20, 294}, true, -180.0, 0.0},
        {{739, 114}, true, 179.5, 90.0},  // latitude 90 is inclusive
        {{740, 294}, false, 0, 0},        // right edge is exclusive
        {{380, 474}, false, 0, 0},        // bottom edge is exclusive
        {{19, 294}, false, 0, 0},        {{380, 473}, true, 0.0, -89.5},
    };
    for (const ScreenCase& c : cases) {
        const GeoHit hit = ScreenToGeo(c.p);
        EXPECT_EQ(hit.valid, c.valid) << c.p.x << ", " << c.p.y;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(hit.point.lon, c.lon) << c.p.x << ", " << c.p.y;
            EXPECT_DOUBLE_EQ(hit.point.lat, c.lat) << c.p.x << ", " << c.p.y;
        }
    }
    EXPECT_EQ(RepaintCount, 0);
}

TEST_F(MapViewTest, WrapsAcrossTheAntimeridianBothWays)
{
    // x 420 is 40 pixels, or 20 degrees, right of the centre: 170 + 20 = 190 wraps to -170.
    View.centre_lon = 170.0;
    const GeoHit hit = ScreenToGeo({420, 294});
    ASSERT_TRUE(hit.valid);
    EXPECT_DOUBLE_EQ(hit.point.lon, -170.0);
    const PixelPoint p = GeoToScreen({-170.0, 0.0});
    EXPECT_EQ(p.x, 420);
    EXPECT_EQ(p.y, 294);
}

TEST_F(MapViewTest, GlobeBandOnAWidePanel)
{
    MapRect = {20, 114, 1020, 474};  // 1000 x 360: still 2 per degree, centre x 520
    EXPECT_DOUBLE_EQ(PixelsPerDegree(), 2.0);
    // Half the globe is 180 * 2 = 360 pixels, so the band runs from 160 to 880 with both ends
    // included. Both ends are the same meridian, reported as -180; pixels beyond them are invalid
    // though still inside MapRect.
    const struct {
        std::int32_t x;
        bool valid;
    } cases[] = {{880, true}, {160, true}, {881, false}, {159, false}};
    for (const auto& c : cases) {
        const GeoHit hit = ScreenToGeo({c.x, 294});
        EXPECT_EQ(hit.valid, c.valid) << c.x;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(hit.point.lon, -180.0) << c.x;
        }
    }
}

TEST_F(MapViewTest, GeoToScreenRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(GeoToScreen({0.25, 0.0}).x, 381);   // 380.5
    EXPECT_EQ(GeoToScreen({-0.25, 0.0}).x, 380);  // 379.5
    EXPECT_EQ(GeoToScreen({0.0, 0.25}).y, 294);   // 293.5
    EXPECT_EQ(GeoToScreen({0.0, -0.25}).y, 295);  // 294.5
    // Every longitude lands in the band of the globe nearest the centre.
    EXPECT_EQ(GeoToScreen({180.0, 0.0}).x, 20);
    // 380 + 359.5 = 739.5 rounds to 740, the exclusive right edge, so a projected point can land
    // on a pixel that ScreenToGeo rejects.
    EXPECT_EQ(GeoToScreen({179.75, 0.0}).x, 740);
}

TEST_F(MapViewTest, ZoomKeepsTheAnchorsPoint)
{
    // The anchor is 180 pixels right of the centre, longitude 90. At 4 pixels per degree those
    // pixels span 45 degrees, so the centre moves to 90 - 45 = 45.
    ZoomAt(2.0, {560, 294});
    EXPECT_EQ(View.zoom, 2.0);
    EXPECT_DOUBLE_EQ(View.centre_lon, 45.0);
    EXPECT_DOUBLE_EQ(View.centre_lat, 0.0);
    EXPECT_DOUBLE_EQ(ScreenToGeo({560, 294}).point.lon, 90.0);

    ResetView();
    ZoomAt(2.0, {380, 120});
    EXPECT_DOUBLE_EQ(View.centre_lat, 43.5);
    EXPECT_DOUBLE_EQ(ScreenToGeo({380, 120}).point.lat, 87.0);
}

TEST_F(MapViewTest, ZoomAtALimitStillMarksDirtyAndRepaints)
{
    // Zoom is held within 1 to 64: 48 * 2 = 96 becomes 64, and 1.5 * 0.25 = 0.375 becomes 1.
    const struct {
        double start, factor, end;
    } cases[] = {{64.0, 2.0, 64.0}, {1.0, 0.5, 1.0}, {48.0, 2.0, 64.0}, {1.5, 0.25, 1.0}};
    for (const auto& c : cases) {
        View = {10.0, 20.0, c.start};
        MapDirty = false;
        RepaintCount = 0;
        ZoomAt(c.factor, {380, 294});
        EXPECT_EQ(View.zoom, c.end);
        EXPECT_TRUE(MapDirty);
        EXPECT_EQ(RepaintCount, 1);
    }
    // At a limit the view stays in place.
    View = {10.0, 20.0, 64.0};
    // The anchor is off centre on purpose: a shift worked out from the requested factor instead of
    // the limited zoom would move the centre.
    ZoomAt(2.0, {500, 200});
    EXPECT_DOUBLE_EQ(View.centre_lon, 10.0);
    EXPECT_DOUBLE_EQ(View.centre_lat, 20.0);
}

TEST_F(MapViewTest, ZoomAboutAnInvalidAnchorKeepsTheCentre)
{
    View.centre_lat = 80.0;
    ZoomAt(2.0, {380, 114});  // latitude 80 + 90 lies beyond the pole
    EXPECT_EQ(View.zoom, 2.0);
    EXPECT_DOUBLE_EQ(View.centre_lat, 80.0);
    ZoomAt(2.0, {800, 294});  // outside MapRect
    EXPECT_EQ(View.zoom, 4.0);
    EXPECT_DOUBLE_EQ(View.centre_lon, 0.0);
}

TEST_F(MapViewTest, ZoomWhoseCentreWouldPassAPoleIsClamped)
{
    // Zooming out about a point below the centre of a view on the pole: keeping that
    // point (latitude 85) under the anchor would need centre latitude 95.
    View = {0.0, 90.0, 2.0};
    // At zoom 1 the anchor's 20 pixels span 10 degrees, so with the centre held at 90 it shows
    // latitude 80.
    ZoomAt(0.5, {380, 314});
    EXPECT_EQ(View.zoom, 1.0);
    EXPECT_EQ(View.centre_lat, 90.0);
    EXPECT_NE(ScreenToGeo({380, 314}).point.lat, 85.0);
}

TEST_F(MapViewTest, NormalizeWrapsAndClamps)
{
    // The range is half-open, with 180 becoming -180. The last value is the largest double below
    // 180: adding 180 to it rounds to 360, so a plain add-and-modulo wrap would turn it into -180.
    const double lons[][2] = {{180.0, -180.0},  {540.0, -180.0},    {-540.0, -180.0},
                              {-180.0, -180.0}, {179.999, 179.999}, {179.99999999999997, 179.99999999999997}};
    for (const auto& c : lons) {
        View.centre_lon = c[0];
        NormalizeView();
        EXPECT_EQ(View.centre_lon, c[1]) << c[0];
    }
    View.centre_lat = 95.0;
    NormalizeView();
    EXPECT_EQ(View.centre_lat, 90.0);
    View.centre_lat = -90.5;
    View.zoom = 3.0;
    MapDirty = false;
    RepaintCount = 0;
    NormalizeView();
    EXPECT_EQ(View.centre_lat, -90.0);
    EXPECT_EQ(View.zoom, 3.0);  // the zoom is not touched here
    EXPECT_TRUE(MapDirty);
    EXPECT_EQ(RepaintCount, 1);
}

TEST_F(MapViewTest, StepMovesTwentyFourScaledPixels)
{
    StepView(ArrowKey::Left);
    EXPECT_DOUBLE_EQ(View.centre_lon, -12.0);
    StepView(ArrowKey::Right);
    EXPECT_DOUBLE_EQ(View.centre_lon, 0.0);
    StepView(ArrowKey::Up);
    EXPECT_DOUBLE_EQ(View.centre_lat, 12.0);
    StepView(ArrowKey::Down);
    EXPECT_DOUBLE_EQ(View.centre_lat, 0.0);
    EXPECT_EQ(RepaintCount, 4);

    Dpi = 144;
    // 24 pixels scale by 144 / 96 to 36, which is 18 degrees at 2 pixels per degree.
    StepView(ArrowKey::Left);
    EXPECT_DOUBLE_EQ(View.centre_lon, -18.0);
}

TEST_F(MapViewTest, StepWithAnEmptyMapDoesNothing)
{
    MapRect = {0, 0, 0, 0};
    MapDirty = false;
    StepView(ArrowKey::Right);
    EXPECT_EQ(View.centre_lon, 0.0);
    EXPECT_FALSE(MapDirty);
    EXPECT_EQ(RepaintCount, 0);
}

TEST_F(MapViewTest, PanFollowsThePointer)
{
    // The map moves with the pointer, so the centre goes the other way: 10 pixels right is 5
    // degrees west, 4 pixels up is 2 degrees south.
    PanView(10, -4);
    EXPECT_DOUBLE_EQ(View.centre_lon, -5.0);
    EXPECT_DOUBLE_EQ(View.centre_lat, -2.0);
    EXPECT_EQ(RepaintCount, 1);
    PanView(-360, 0);  // 180 degrees east: wraps
    EXPECT_DOUBLE_EQ(View.centre_lon, 175.0);
    PanView(0, 400);
    EXPECT_EQ(View.centre_lat, 90.0);
}

TEST_F(MapViewTest, ResetAndCentrePoint)
{
    View = {33.0, -44.0, 8.0};
    ResetView();
    EXPECT_EQ(View.centre_lon, 0.0);
    EXPECT_EQ(View.centre_lat, 0.0);
    EXPECT_EQ(View.zoom, 1.0);
    EXPECT_TRUE(MapDirty);

    // Odd sums round down: (20 + 741) / 2 = 380.5 gives 380.
    MapRect = {20, 114, 741, 475};
    const PixelPoint c = MapCenterPoint();
    EXPECT_EQ(c.x, 380);
    EXPECT_EQ(c.y, 294);
}

TEST(WheelZoomFactor, PowersOfTwoPerNotch)
{
    // The factor is 2 to the power delta / 120, so half a notch gives the square root of 2 and no
    // movement gives 1.
    const double cases[][2] = {{120, 2.0}, {-120, 0.5}, {240, 4.0}, {60, 1.41421356237}, {-360, 0.125}, {0, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(WheelZoomFactor(static_cast<int>(c[0])), c[1], 1e-9) << c[0];
}

}  // namespace
