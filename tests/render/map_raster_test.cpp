#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <unordered_map>

#include "render/map_light.h"
#include "render/map_raster.h"
#include "terrain/light_state.h"
#include "terrain/sphere.h"
#include "terrain/sunlight.h"
#include "tests/support/sun_terrain.h"
#include "tests/support/test_terrain.h"

namespace {

// The map panel of an 800 x 582 client area at 96 DPI: 760 x 292, centre (400, 260).
constexpr PixelRect EXAMPLE_MAP = {20, 114, 780, 406};

class MapRasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState(true);
        MapRect = EXAMPLE_MAP;
        LightOn = false;
    }
    void TearDown() override { LightOn = false; }
};

std::uint32_t PixelAt(std::int32_t column, std::int32_t row)
{
    const std::int32_t width = MapRect.right - MapRect.left;
    return MapPixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(column)];
}

struct RasterCase {
    double centre_lon, centre_lat, zoom;
    std::int32_t column, row;
    std::int32_t texel_column, texel_row;  // -1: background
};

TEST_F(MapRasterTest, WorkedExamples)
{
    const RasterCase cases[] = {
        // Zoom 1, centre (0, 0): the globe spans columns 88 to 672; all rows are valid.
        {0, 0, 1, 87, 146, -1, -1},
        {0, 0, 1, 88, 146, 0, 2048},
        {0, 0, 1, 89, 146, 14, 2048},
        {0, 0, 1, 380, 146, 4096, 2048},
        {0, 0, 1, 671, 146, 8177, 2048},
        {0, 0, 1, 672, 146, 0, 2048},  // +180 wraps to -180
        {0, 0, 1, 673, 146, -1, -1},
        {0, 0, 1, 380, 0, 4096, 0},
        {0, 0, 1, 380, 291, 4096, 4081},
        {0, 0, 1, 0, 0, -1, -1},
        // Zoom 2: every column is inside.
        {0, 0, 2, 0, 0, 1430, 1024},
        {0, 0, 2, 759, 0, 6754, 1024},
        // Centre (170, 80): the rows north of the pole are background.
        {170, 80, 1, 380, 129, -1, -1},
        {170, 80, 1, 380, 146, 7964, 227},
        {170, 80, 1, 88, 146, 3868, 227},
        {170, 80, 1, 672, 146, 3868, 227},
        {170, 80, 1, 87, 146, -1, -1},
        {170, 80, 1, 673, 146, -1, -1},
    };
    for (const RasterCase& c : cases) {
        View = {c.centre_lon, c.centre_lat, c.zoom};
        MapDirty = true;
        RebuildMapPixels();
        ASSERT_EQ(MapPixels.size(), 760u * 292u);
        EXPECT_FALSE(MapDirty);
        const std::uint32_t expected =
            c.texel_column < 0 ? MAP_BACKGROUND_PIXEL : TestReliefValue(c.texel_column, c.texel_row);
        EXPECT_EQ(PixelAt(c.column, c.row), expected) << "centre (" << c.centre_lon << ", " << c.centre_lat << ") zoom "
                                                      << c.zoom << ", column " << c.column << ", row " << c.row;
    }
    // The first valid row of the (170, 80) view.
    View = {170, 80, 1};
    RebuildMapPixels();
    EXPECT_NE(PixelAt(380, 130), MAP_BACKGROUND_PIXEL);
}

// Every pixel shows the texel of the point ScreenToGeo gives for its client pixel, or the
// background where that point is invalid.
void ExpectRasterMatchesProjection()
{
    const std::int32_t width = MapRect.right - MapRect.left;
    const std::int32_t height = MapRect.bottom - MapRect.top;
    ASSERT_EQ(MapPixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    int mismatches = 0;
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t column = 0; column < width; ++column) {
            const GeoHit hit = ScreenToGeo({MapRect.left + column, MapRect.top + row});
            const std::uint32_t expected = hit.valid ? TestReliefValue(GridColumn(hit.point.lon, RELIEF_COLUMNS),
                                                                       GridRow(hit.point.lat, RELIEF_ROWS))
                                                     : MAP_BACKGROUND_PIXEL;
            if (PixelAt(column, row) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "column " << column << ", row " << row;
        }
    EXPECT_EQ(mismatches, 0);
}

struct PanelCase {
    PixelRect rect;
    MapView view;
    const char* what;
};

TEST_F(MapRasterTest, EveryPixelAgreesWithTheProjection)
{
    const PanelCase cases[] = {
        {EXAMPLE_MAP, {0, 0, 1}, "example panel"},
        {EXAMPLE_MAP, {170, 80, 1}, "across the antimeridian, near the pole"},
        {EXAMPLE_MAP, {-179.7, -90, 3.3}, "south pole at the centre, odd zoom"},
        {{0, 0, 1001, 200}, {0, 0, 1}, "wider than twice its height: background columns either side"},
        {{5, 7, 205, 507}, {0, 0, 1}, "narrower than twice its height: background bands"},
        {{3, 3, 4, 4}, {12.5, 45, 64}, "a single pixel"},
        // Zoomed in, neighbouring rows share a texel row and are copied: the copy must
        // restart after the background rows beyond a pole and follow every row change.
        {EXAMPLE_MAP, {33.3, 89.9, 64}, "zoom 64 at the north pole: background rows, then copied rows"},
        {EXAMPLE_MAP, {-120.0, -89.95, 40}, "zoom 40 at the south pole"},
        {EXAMPLE_MAP, {0.01, 0.02, 8}, "zoom 8: rows repeat two or three times"},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.what);
        MapRect = c.rect;
        View = c.view;
        RebuildMapPixels();
        ExpectRasterMatchesProjection();
    }
}

TEST_F(MapRasterTest, WideAndNarrowPanels)
{
    // 1000 x 180 at zoom 1: one pixel per degree, the globe 360 pixels wide around
    // cx = 500, both of its edge columns inside.
    MapRect = {0, 0, 1000, 180};
    RebuildMapPixels();
    for (std::int32_t row : {0, 90, 179}) {
        EXPECT_EQ(PixelAt(319, row), MAP_BACKGROUND_PIXEL);
        EXPECT_EQ(PixelAt(320, row), TestReliefValue(0, GridRow(90.0 - row, RELIEF_ROWS)));
        EXPECT_EQ(PixelAt(680, row), TestReliefValue(0, GridRow(90.0 - row, RELIEF_ROWS)));
        EXPECT_EQ(PixelAt(681, row), MAP_BACKGROUND_PIXEL);
    }
    // 360 x 400 at zoom 1: one pixel per degree, the globe 180 pixels tall around
    // cy = 200, with latitude 90 (row 110) and -90 (row 290, texel row 4095 by the clamp)
    // still inside.
    MapRect = {0, 0, 360, 400};
    RebuildMapPixels();
    for (std::int32_t column : {0, 180, 359}) {
        const std::int32_t texel_column = GridColumn(column - 180.0, RELIEF_COLUMNS);
        EXPECT_EQ(PixelAt(column, 109), MAP_BACKGROUND_PIXEL);
        EXPECT_EQ(PixelAt(column, 110), TestReliefValue(texel_column, 0));
        EXPECT_EQ(PixelAt(column, 290), TestReliefValue(texel_column, 4095));
        EXPECT_EQ(PixelAt(column, 291), MAP_BACKGROUND_PIXEL);
    }
}

TEST_F(MapRasterTest, EmptyPanelDrawsNothingAndKeepsTheFlag)
{
    MapRect = EXAMPLE_MAP;
    RebuildMapPixels();
    MapPixels[0] = 0xABCDEF;
    const PixelRect empty[] = {{20, 114, 20, 406}, {20, 114, 780, 114}, {780, 406, 20, 114}, {0, 0, 0, 0}};
    for (bool dirty : {true, false})
        for (const PixelRect& r : empty) {
            MapRect = r;
            MapDirty = dirty;
            EXPECT_FALSE(PrepareMapPixels());
            EXPECT_EQ(MapDirty, dirty);
            EXPECT_EQ(MapPixels.size(), 760u * 292u);
            EXPECT_EQ(MapPixels[0], 0xABCDEFu);
        }
}

TEST_F(MapRasterTest, StorageGrowsOnlyWhenItMust)
{
    MapRect = {0, 0, 800, 400};
    RebuildMapPixels();
    const std::uint32_t* const storage = MapPixels.data();
    MapRect = EXAMPLE_MAP;
    RebuildMapPixels();
    EXPECT_EQ(MapPixels.data(), storage);
    EXPECT_EQ(MapPixels.size(), 760u * 292u);
    ExpectRasterMatchesProjection();
}

TEST_F(MapRasterTest, OnlyViewAndLayoutChangesRebuild)
{
    ProfileRect = {20, 449, 780, 544};
    SampleTransect(Profile, PointA, PointB, Terrain);
    ASSERT_TRUE(PrepareMapPixels());
    ASSERT_FALSE(MapDirty);

    // A marked pixel survives every frame that only the transect or the hover changed.
    MapPixels[0] = 0xABCDEF;
    UpdateHover(300);
    ASSERT_GE(HoverIndex, 0);
    EXPECT_TRUE(PrepareMapPixels());
    PickPoint({10.0, 10.0});
    EXPECT_TRUE(PrepareMapPixels());
    PickPoint({20.0, -5.0});
    ClearHover();
    EXPECT_TRUE(PrepareMapPixels());
    EXPECT_EQ(MapPixels[0], 0xABCDEFu);

    PanView(1, 0);
    EXPECT_TRUE(PrepareMapPixels());
    EXPECT_FALSE(MapDirty);
    EXPECT_NE(MapPixels[0], 0xABCDEFu);
}

// The Sun at the horizon of `on_terminator`: s is perpendicular to its unit vector, turned
// from its east toward its north by `tilt` degrees, so the terminator runs through the
// point at 90 - tilt degrees from north-south (tilt 0: a north-south terminator).
SunPosition SunWithTerminatorThrough(GeoPoint on_terminator, double tilt)
{
    const double lon = DegToRad(on_terminator.lon);
    const double lat = DegToRad(on_terminator.lat);
    const Vec3 east = {-std::sin(lon), std::cos(lon), 0.0};
    const Vec3 north = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
    const double c = std::cos(DegToRad(tilt));
    const double t = std::sin(DegToRad(tilt));
    SunPosition sun = {};
    sun.x = c * east.x + t * north.x;
    sun.y = c * east.y + t * north.y;
    sun.z = c * east.z + t * north.z;
    return sun;
}

SunPosition SunAbove(GeoPoint subsolar)
{
    const Vec3 v = UnitVector(subsolar);
    SunPosition sun = {};
    sun.x = v.x;
    sun.y = v.y;
    sun.z = v.z;
    return sun;
}

// Every pixel of the light-on raster against the plain march: the relief where the elevation
// cell that ElevationAt reads for the position ScreenToGeo gives is lit, by the ray from the
// cell's centre at its own elevation; halved where it is not. Each cell is marched once.
struct LightCount {
    std::int64_t unlit = 0;
    std::int64_t lit = 0;
    std::int64_t lit_below_horizon = 0;  // pixels of lit cells with the Sun at or below their plane
    std::int64_t unlit_above_horizon = 0;
};

LightCount ExpectShadingMatchesTheCells(const SunPosition& sun)
{
    const std::int32_t width = MapRect.right - MapRect.left;
    const std::int32_t height = MapRect.bottom - MapRect.top;
    const double top = DecodeElevation(GridMaxima(Terrain.elevation).highest);
    // Per cell: lit, and the Sun above its plane.
    std::unordered_map<std::size_t, std::pair<bool, bool>> marched;
    LightCount count;
    int mismatches = 0;
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t column = 0; column < width; ++column) {
            const GeoHit hit = ScreenToGeo({MapRect.left + column, MapRect.top + row});
            std::uint32_t expected = MAP_BACKGROUND_PIXEL;
            if (hit.valid) {
                expected =
                    TestReliefValue(GridColumn(hit.point.lon, RELIEF_COLUMNS), GridRow(hit.point.lat, RELIEF_ROWS));
                const std::int32_t c = GridColumn(hit.point.lon, ELEVATION_COLUMNS);
                const std::int32_t r = GridRow(hit.point.lat, ELEVATION_ROWS);
                const double lon = -180.0 + (c + 0.5) / 16.0;
                const double lat = 90.0 - (r + 0.5) / 16.0;
                const std::size_t key = static_cast<std::size_t>(r) * ELEVATION_COLUMNS + static_cast<std::size_t>(c);
                auto found = marched.find(key);
                if (found == marched.end())
                    found = marched
                                .emplace(key, std::pair{PointLightPlain(sun, lon, lat,
                                                                        ElevationAt(Terrain.elevation, lon, lat),
                                                                        Terrain.elevation, top) == SampleLight::Lit,
                                                        SunElevationDeg(sun, lon, lat) > 0})
                                .first;
                const bool above = found->second.second;
                if (found->second.first) {
                    ++count.lit;
                    count.lit_below_horizon += above ? 0 : 1;
                } else {
                    expected = NightPixel(expected);
                    ++count.unlit;
                    count.unlit_above_horizon += above ? 1 : 0;
                }
            }
            if (PixelAt(column, row) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "column " << column << ", row " << row << ": " << std::hex << PixelAt(column, row)
                              << " instead of " << expected;
        }
    EXPECT_EQ(mismatches, 0);
    return count;
}

TEST(NightPixel, HalvesEveryChannel)
{
    EXPECT_EQ(NightPixel(0xFFFFFF), 0x7F7F7Fu);
    EXPECT_EQ(NightPixel(0x010203), 0x000101u);
    EXPECT_EQ(NightPixel(0x80FE01), 0x407F00u);
    EXPECT_EQ(NightPixel(0x000000), 0x000000u);
}

struct LightCase {
    PixelRect rect;
    MapView view;
    SunPosition sun;
    bool terminator_in_view;  // else all night or all day, as the counts say
    const char* what;
};

TEST_F(MapRasterTest, UnlitPixelsAreThoseOfCellsTheRayDoesNotClear)
{
    // The shadows of hills, a crater, a polar pit and peak, and a ridge along the seam.
    Terrain.elevation = ByteSpan(FeatureElevationBlock());
    const GeoPoint centre = {37.25, -12.5};
    const LightCase cases[] = {
        {EXAMPLE_MAP, {0, 0, 1}, SunAbove({30, 1.5}), true, "whole globe: terminator and both halves"},
        // With the Sun on the equator, the test at a pole row is 0 within rounding in every
        // column: the direct computation decides each pixel there.
        {EXAMPLE_MAP, {0, 0, 1}, SunAbove({-75.5, 0}), true, "Sun on the equator: the pole rows"},
        {{0, 0, 1001, 200}, {0, 0, 1}, SunAbove({179.9, -1.5}), true, "wide panel, subsolar at the seam"},
        {{5, 7, 205, 507}, {0, 0, 1}, SunAbove({0, 1.5}), true, "narrow panel, background bands"},
        {EXAMPLE_MAP,
         {centre.lon, centre.lat, 64},
         SunWithTerminatorThrough(centre, 1.2),
         true,
         "zoom 64, the terminator through the centre, rows copied"},
        {EXAMPLE_MAP,
         {centre.lon, centre.lat, 64},
         SunWithTerminatorThrough(centre, 89.9),
         true,
         "zoom 64, a terminator almost along the rows: columns change in copied rows"},
        {EXAMPLE_MAP,
         {centre.lon, centre.lat, 64},
         SunWithTerminatorThrough(centre, 45),
         true,
         "zoom 64, a slanted terminator"},
        {EXAMPLE_MAP, {0.01, 0.02, 8}, SunWithTerminatorThrough({0.03, 0.0}, -30), true, "zoom 8"},
        {EXAMPLE_MAP,
         {179.5, 10, 4},
         SunWithTerminatorThrough({-179.8, 10}, 10),
         true,
         "zoom 4 across the antimeridian"},
        {EXAMPLE_MAP,
         {33.3, 89.9, 64},
         SunWithTerminatorThrough({33.3, 89.93}, 0),
         true,
         "zoom 64 at the north pole, background rows"},
        {EXAMPLE_MAP,
         {-120.0, -89.95, 40},
         SunWithTerminatorThrough({-120.0, -89.95}, 30),
         true,
         "zoom 40 at the south pole"},
        {EXAMPLE_MAP, {-179.7, -90, 3.3}, SunAbove({100, -1.5}), true, "south pole at the centre, odd zoom"},
        {EXAMPLE_MAP, {12.5, 45, 64}, SunAbove({12.5 + 180, -45}), false, "all night"},
        {EXAMPLE_MAP, {12.5, 45, 64}, SunAbove({12.5, 45}), false, "all day"},
        {{3, 3, 4, 4}, {12.5, 45, 64}, SunAbove({-167.5, 1}), false, "a single pixel"},
        {{0, 0, 1200, 97},
         {-60, 30, 17.7},
         SunWithTerminatorThrough({-60, 30}, -70),
         true,
         "a wide strip at an odd zoom"},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.what);
        MapRect = c.rect;
        View = c.view;
        NormalizeView();
        Sun = c.sun;
        LightOn = true;
        RebuildMapPixels();
        const LightCount count = ExpectShadingMatchesTheCells(c.sun);
        if (c.terminator_in_view) {
            EXPECT_GT(count.unlit, 0);
            EXPECT_GT(count.lit, 0);
        } else {
            EXPECT_TRUE(count.unlit == 0 || count.lit == 0);
        }
        // Off again, the raster is the relief itself.
        LightOn = false;
        RebuildMapPixels();
        ExpectRasterMatchesProjection();
    }
}

// Seeded views and Suns all over the globe and the zooms, each pixel against the direct
// computation.
TEST_F(MapRasterTest, LightAgreesWithTheMarchForManyViews)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state](double low, double high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + (high - low) * static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    Terrain.elevation = ByteSpan(FeatureElevationBlock());
    MapRect = {0, 0, 301, 173};
    for (int i = 0; i < 12; ++i) {
        const double lon = next(-180, 180);
        const double lat = next(-90, 90);
        View = {lon, lat, std::exp(next(0, std::log(64.0)))};
        NormalizeView();
        // Half of them with the terminator through the view's centre.
        Sun = i % 2 == 0 ? SunWithTerminatorThrough({lon, lat}, next(-90, 90))
                         : SunAbove({next(-180, 180), next(-1.6, 1.6)});
        LightOn = true;
        RebuildMapPixels();
        SCOPED_TRACE(testing::Message() << "view (" << View.centre_lon << ", " << View.centre_lat << ") zoom "
                                        << View.zoom);
        ExpectShadingMatchesTheCells(Sun);
    }
}

// The sights the cells' light is for: the polar peak's top lit with the Sun a degree below its
// plane, the crater's floor dark under a Sun five degrees up; and a pan over the same moment
// reuses the light it knows, while a new moment drops it.
TEST_F(MapRasterTest, PeaksPastTheTerminatorShineAndCratersHoldTheirShadows)
{
    Terrain.elevation = ByteSpan(FeatureElevationBlock());
    LightOn = true;
    struct Sight {
        GeoPoint centre;
        double zoom;
        SunPosition sun;
        bool lit_below_horizon;  // else: unlit above the horizon
        const char* what;
    };
    const Sight sights[] = {
        {{45.0, 88.5}, 48, SunOver(45.0, 88.5, -1.0, 180.0), true, "the polar peak past the terminator"},
        {{FEATURE_CRATER_LON, FEATURE_CRATER_LAT},
         24,
         SunOver(FEATURE_CRATER_LON, FEATURE_CRATER_LAT, 5.0, 90.0),
         false,
         "the crater's floor in the day"},
    };
    for (const Sight& s : sights) {
        SCOPED_TRACE(s.what);
        View = {s.centre.lon, s.centre.lat, s.zoom};
        NormalizeView();
        Sun = s.sun;
        RebuildMapPixels();
        const LightCount count = ExpectShadingMatchesTheCells(Sun);
        if (s.lit_below_horizon)
            EXPECT_GT(count.lit_below_horizon, 100);
        else
            EXPECT_GT(count.unlit_above_horizon, 100);
    }
    // Panned by half the panel: half of it was known. Every pixel still as the march says.
    PanView(380, 0);
    RebuildMapPixels();
    ExpectShadingMatchesTheCells(Sun);
    // Another moment: nothing of the last one is kept.
    Sun = SunOver(FEATURE_CRATER_LON, FEATURE_CRATER_LAT, 30.0, 270.0);
    RebuildMapPixels();
    const LightCount high = ExpectShadingMatchesTheCells(Sun);
    EXPECT_EQ(high.unlit, 0);
}

// What the platform lends may fail: without storage, or when the workers cannot be started,
// the map is drawn as with light off, and the next rebuild tries again; workers on several
// threads give every pixel as the march says.
TEST_F(MapRasterTest, WithoutStorageOrWorkersTheMapIsDrawnWithoutLight)
{
    Terrain.elevation = ByteSpan(FeatureElevationBlock());
    const CellLightPlatform lent = CellLightHooks;
    View = {37.25, -12.5, 1};
    NormalizeView();
    Sun = SunWithTerminatorThrough({37.25, -12.5}, 20);
    LightOn = true;

    ReleaseCellLight();
    CellLightHooks.allocate = [] { return static_cast<std::uint8_t*>(nullptr); };
    RebuildMapPixels();
    ExpectRasterMatchesProjection();
    EXPECT_EQ(CellLightMemory(), 0u);

    CellLightHooks = lent;
    CellLightHooks.run = [](CellLightWork& work) {
        // The work done, yet a worker failed to start: the frame goes without light.
        LightCellRows(work);
        return false;
    };
    RebuildMapPixels();
    ExpectRasterMatchesProjection();
    EXPECT_EQ(CellLightMemory(), CELL_LIGHT_BYTES);

    static int threads_used = 0;
    CellLightHooks.run = [](CellLightWork& work) {
        const int n = CellLightWorkers(work.Cells(), 8);
        threads_used = n;
        std::vector<std::thread> workers;
        for (int i = 1; i < n; ++i)
            workers.emplace_back([&work] { LightCellRows(work); });
        LightCellRows(work);
        for (std::thread& t : workers)
            t.join();
        return true;
    };
    // Another moment, so that every cell in view is to be lit again.
    Sun = SunWithTerminatorThrough({37.25, -12.5}, 25);
    RebuildMapPixels();
    EXPECT_EQ(threads_used, 8);
    const LightCount count = ExpectShadingMatchesTheCells(Sun);
    EXPECT_GT(count.unlit, 10000);
    EXPECT_GT(count.lit, 10000);

    LightOn = false;
    RebuildMapPixels();
    ExpectRasterMatchesProjection();
    ReleaseCellLight();
    EXPECT_EQ(CellLightMemory(), 0u);
    CellLightHooks = lent;
}

}  // namespace
