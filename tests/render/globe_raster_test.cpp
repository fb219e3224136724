#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "render/globe_raster.h"
#include "render/map_light.h"
#include "render/map_raster.h"
#include "render/overlay_geometry.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/sphere.h"
#include "terrain/sun.h"
#include "tests/support/test_terrain.h"

namespace {

class GlobeRasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState(true);
        MapRect = {20, 114, 780, 406};
        GlobeOn = true;
    }
    void TearDown() override
    {
        GlobeOn = false;
        LightOn = false;
        GlobeRasterHooks = {nullptr};
    }
};

// The rebuild's pixels against the per-pixel inverse's: the count of those that differ.
std::size_t WrongPixels()
{
    // No pixel is this: a row that no thread wrote shows.
    MapPixels.assign(MapPixels.size(), 0xFF000000u);
    MapDirty = true;
    RebuildMapPixels();
    std::vector<std::uint32_t> direct;
    GlobePixelsDirect(direct);
    if (MapPixels.size() != direct.size())
        return direct.size() + 1;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < direct.size(); ++i)
        wrong += MapPixels[i] != direct[i];
    return wrong;
}

// The Sun on the horizon of g, a little north of its east: the terminator runs through g.
SunPosition SunOnTheHorizonOf(GeoPoint g)
{
    const double lon = DegToRad(g.lon);
    const double lat = DegToRad(g.lat);
    const double c = std::cos(DegToRad(1.2));
    const double t = std::sin(DegToRad(1.2));
    SunPosition sun = {};
    sun.x = -c * std::sin(lon) - t * std::sin(lat) * std::cos(lon);
    sun.y = c * std::cos(lon) - t * std::sin(lat) * std::sin(lon);
    sun.z = t * std::cos(lat);
    return sun;
}

struct ViewCase {
    PixelRect rect;
    double lon, lat, zoom;
};

// Whole views, each pixel against the inverse evaluated for it alone: at each pole (where
// every meridian meets under a few pixels), near them, on the equator, across 180 degrees and
// at every zoom, on odd and even panel sizes.
TEST_F(GlobeRasterTest, EveryPixelIsThePerPixelInverses)
{
    const ViewCase cases[] = {
        {{20, 114, 780, 406}, 0, 0, 1},
        {{20, 114, 780, 406}, 0, 90, 1},
        {{20, 114, 780, 406}, -135, -90, 1},
        {{20, 114, 780, 406}, 0, 90, 8},
        {{20, 114, 780, 406}, 77, -90, 64},
        {{20, 114, 780, 406}, 179.99, 89.9, 4},
        {{20, 114, 780, 406}, -180, 0, 2},
        {{20, 114, 780, 406}, 45, 45, 16},
        {{0, 0, 301, 177}, 12.5, -89.99, 32},
        {{5, 7, 406, 800}, -60, 30, 1},
        {{20, 114, 780, 406}, 0, -90, 64},
        {{20, 114, 780, 406}, 100, -45, 1.37},
        // Zoomed in far enough that a texel spans pixels, where a pixel vouches for the next.
        {{20, 114, 780, 406}, 0, 0, 64},
        {{20, 114, 780, 406}, -120, 30, 32},
        {{0, 0, 1000, 700}, 37.25, -12.5, 8},
        // Off the axes, where the columns of a band's later rows all hold from its first row's
        // and the rows' grid rows mostly repeat from one row to the next.
        {{20, 114, 780, 406}, 37.25, -12.5, 64},
        // A pole inside the panel where a texel spans pixels: every meridian meets there.
        {{20, 114, 780, 406}, 0, 89.99, 64},
        {{20, 114, 780, 406}, 45, -89.95, 64},
        {{20, 114, 780, 406}, -179.999, 89.995, 64},
        // The row 20 pixels above the centre tangent to the parallel at
        // 46.0546875 degrees, the northern edge of texel row 1000, at the centre's meridian.
        {{20, 114, 780, 406}, 0.0, 46.0546875 - RadToDeg(std::asin(20.0 / 9344.0)), 64},
        // Seen from the south, the parallel at -41.8359375 degrees (the northern edge of texel
        // row 3000) peaks 1e-4 pixels above the row 20 pixels above the centre: that row dips
        // south of it for 3 pixels in the middle of a texel whose ends, and the whole row
        // above, lie north of it.
        {{20, 114, 780, 406},
         -180.0 + 4100.5 * (360.0 / 8192),
         -41.8359375 - RadToDeg(std::asin(20.0001 / 9344.0)),
         64},
        // The limb in the panel with texels over 4 pixels wide at the centre.
        {{0, 0, 10500, 164}, 10, 20, 64},
        // One pixel wide or high.
        {{10, 10, 11, 500}, 30, 60, 64},
        {{0, 0, 900, 1}, -30, 0, 64},
        {{0, 0, 1, 1}, 0, 0, 1},
    };
    std::vector<std::uint32_t> direct;
    for (const ViewCase& c : cases) {
        MapRect = c.rect;
        View = {c.lon, c.lat, c.zoom};
        MapDirty = true;
        RebuildMapPixels();
        EXPECT_FALSE(MapDirty);
        GlobePixelsDirect(direct);
        ASSERT_EQ(MapPixels.size(), direct.size());
        std::size_t wrong = 0, background = 0, first_wrong = 0;
        for (std::size_t i = 0; i < direct.size(); ++i) {
            if (MapPixels[i] != direct[i] && wrong++ == 0)
                first_wrong = i;
            background += direct[i] == MAP_BACKGROUND_PIXEL;
        }
        EXPECT_EQ(wrong, 0u) << "centre " << c.lon << " " << c.lat << " zoom " << c.zoom << ": first at "
                             << first_wrong;
        // At zoom 1 the disc leaves the panel's corners as background; zoomed in, none is.
        if (c.zoom == 1.0) {
            EXPECT_GT(background, direct.size() / 10);
        }
    }
}

// The same with the light of the cells on (the terminator through the centre, the cells' light
// computed during the rebuild, then kept), with the rows on threads, and with a platform that
// starts no thread at all.
TEST_F(GlobeRasterTest, LightAndThreadsKeepEveryPixel)
{
    const ViewCase cases[] = {
        {{20, 114, 780, 406}, 37.25, -12.5, 1}, {{20, 114, 780, 406}, 37.25, -12.5, 6},
        {{20, 114, 780, 406}, 120, 89.99, 64},  {{20, 114, 780, 406}, -179.999, -30, 64},
        {{0, 0, 600, 400}, 0, 90, 20},
    };
    static int threads_used = 0;
    const GlobeRasterPlatform platforms[] = {
        {nullptr},
        {[](GlobeWork& work) {
            threads_used = GlobeWorkers(GlobeWorkPixels(work), 8);
            std::vector<std::thread> workers;
            for (int i = 1; i < threads_used; ++i)
                workers.emplace_back([&work] { GlobeRows(work); });
            GlobeRows(work);
            for (std::thread& t : workers)
                t.join();
        }},
        // More threads than the program starts: some find every range of rows taken.
        {[](GlobeWork& work) {
            std::vector<std::thread> workers;
            for (int i = 1; i < 12; ++i)
                workers.emplace_back([&work] { GlobeRows(work); });
            GlobeRows(work);
            for (std::thread& t : workers)
                t.join();
        }},
        // Every thread failed to start: the rows are the calling thread's.
        {[](GlobeWork&) {}},
    };
    for (const ViewCase& c : cases)
        for (const GlobeRasterPlatform& platform : platforms)
            for (const bool light : {false, true}) {
                GlobeRasterHooks = platform;
                MapRect = c.rect;
                View = {c.lon, c.lat, c.zoom};
                LightOn = light;
                Sun = SunOnTheHorizonOf({c.lon, c.lat});
                EXPECT_EQ(WrongPixels(), 0u)
                    << "centre " << c.lon << " " << c.lat << " zoom " << c.zoom << (light ? " light" : "");
                // Again, with the light now kept.
                if (light) {
                    EXPECT_EQ(WrongPixels(), 0u) << "kept, centre " << c.lon << " " << c.lat;
                }
            }
    EXPECT_EQ(threads_used, 8);
    // Both halves of the light show (the terminator crosses the views).
    LightOn = true;
    GlobeRasterHooks = {nullptr};
    MapRect = cases[0].rect;
    View = {cases[0].lon, cases[0].lat, cases[0].zoom};
    Sun = SunOnTheHorizonOf({cases[0].lon, cases[0].lat});
    MapDirty = true;
    RebuildMapPixels();
    const std::vector<std::uint32_t> lit = MapPixels;
    LightOn = false;
    MapDirty = true;
    RebuildMapPixels();
    std::size_t night = 0, day = 0;
    for (std::size_t i = 0; i < lit.size(); ++i)
        if (MapPixels[i] != MAP_BACKGROUND_PIXEL)
            (lit[i] == MapPixels[i] ? day : night)++;
    EXPECT_GT(night, 5000u);
    EXPECT_GT(day, 5000u);
}

// The direct pixels are those of ScreenToGeo's point, by the grids' rules.
TEST_F(GlobeRasterTest, DirectPixelsAreTheTexelsOfScreenToGeo)
{
    View = {-30, 70, 3};
    std::vector<std::uint32_t> direct;
    GlobePixelsDirect(direct);
    const std::int32_t width = MapRect.right - MapRect.left;
    for (std::int32_t y = MapRect.top; y < MapRect.bottom; y += 7)
        for (std::int32_t x = MapRect.left; x < MapRect.right; x += 5) {
            const GeoHit hit = ScreenToGeo({x, y});
            const std::uint32_t expected = hit.valid ? TestReliefValue(GridColumn(hit.point.lon, RELIEF_COLUMNS),
                                                                       GridRow(hit.point.lat, RELIEF_ROWS))
                                                     : MAP_BACKGROUND_PIXEL;
            ASSERT_EQ(direct[static_cast<std::size_t>((y - MapRect.top) * width + (x - MapRect.left))], expected)
                << x << ", " << y;
        }
}

// The light of the map applies on the globe pixel by pixel as LitMapPixel says.
TEST_F(GlobeRasterTest, LightAppliesAsOnTheMap)
{
    LightOn = true;
    Sun = SunAt(1798718400);  // 2026-12-31 12:00 UTC
    View = {Sun.subsolar_lon + 90.0, 0, 1};
    RebuildMapPixels();
    const std::int32_t width = MapRect.right - MapRect.left;
    int night = 0, day = 0;
    for (std::int32_t y = MapRect.top; y < MapRect.bottom; y += 3)
        for (std::int32_t x = MapRect.left; x < MapRect.right; x += 3) {
            const GeoHit hit = ScreenToGeo({x, y});
            if (!hit.valid)
                continue;
            const std::uint32_t texel =
                TestReliefValue(GridColumn(hit.point.lon, RELIEF_COLUMNS), GridRow(hit.point.lat, RELIEF_ROWS));
            const std::uint32_t got =
                MapPixels[static_cast<std::size_t>((y - MapRect.top) * width + (x - MapRect.left))];
            ASSERT_EQ(got, LitMapPixel(texel, hit.point));
            (got == texel ? day : night)++;
        }
    EXPECT_GT(night, 1000);
    EXPECT_GT(day, 1000);
}

// With the globe off, the map's raster is what it was.
TEST_F(GlobeRasterTest, OffLeavesTheMapsRaster)
{
    GlobeOn = false;
    View = {10, 20, 2};
    RebuildMapPixels();
    const std::vector<std::uint32_t> map = MapPixels;
    GlobeOn = true;
    RebuildMapPixels();
    EXPECT_NE(MapPixels, map);
    GlobeOn = false;
    RebuildMapPixels();
    EXPECT_EQ(MapPixels, map);
}

// A path that goes behind the limb is drawn as far as the limb and again where it comes back.
TEST_F(GlobeRasterTest, PathBreaksAtTheLimb)
{
    View = {0, 0, 1};
    // Along the equator from 60 E to 120 W the long way round is not the shorter arc: this one
    // runs from 60 E over 180 to 120 W, hidden between 90 E and 90 W.
    Profile.samples.clear();
    for (int i = 0; i <= 240; ++i)
        Profile.samples.push_back({WrapLongitude(60.0 + i), 0.0, 0.0});
    int moves = 0, lines = 0;
    PixelPoint last_move = {0, 0};
    TraceMapPath(
        [&](PixelPoint p) {
            ++moves;
            last_move = p;
        },
        [&](PixelPoint) { ++lines; });
    EXPECT_EQ(moves, 2);
    // 60 ... 90 E: 31 visible samples, 30 lines; 90 W (visible, cos c = 0) ... 60 W: 31 more.
    EXPECT_EQ(lines, 30 + 30);
    EXPECT_EQ(last_move.x, 400 - 146);  // the second piece starts on the western limb
    // On the map the same path is one piece broken only at 180 degrees.
    GlobeOn = false;
    moves = 0;
    TraceMapPath([&](PixelPoint) { ++moves; }, [](PixelPoint) {});
    EXPECT_EQ(moves, 2);
}

TEST_F(GlobeRasterTest, MarkersOnTheHiddenSideAreNotDrawn)
{
    View = {0, 0, 1};
    EXPECT_TRUE(MarkerAt({80, 10}).drawn);
    EXPECT_FALSE(MarkerAt({100, 10}).drawn);
    EXPECT_FALSE(SunMarkAt({-135, 0}).drawn);
    GlobeOn = false;
    EXPECT_TRUE(MarkerAt({100, 10}).drawn);
}

}  // namespace
