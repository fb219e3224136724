#include <gtest/gtest.h>

#include <vector>

#include "render/globe_raster.h"
#include "render/map_raster.h"
#include "render/overlay_geometry.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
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
    }
};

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
