#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "exchange/profile_table.h"
#include "exchange/transect_paste.h"
#include "terrain/sphere.h"
#include "terrain/sunlight.h"
#include "terrain/transect.h"
#include "tests/support/sun_terrain.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

struct Grid {
    const char* name;
    ByteSpan bytes;
};

// The grids the fast march is held to the definition on: the synthetic one always, the real
// one where the build made it.
std::vector<Grid> Grids()
{
    std::vector<Grid> grids = {{"synthetic", ByteSpan(FeatureElevationBlock())}};
    if (const std::vector<std::uint8_t>* real = RealElevationBlock())
        grids.push_back({"real", ByteSpan(*real)});
    return grids;
}

const ElevationMaxima& MaximaOf(ByteSpan grid)
{
    static ElevationMaxima cached[2];
    for (ElevationMaxima& m : cached)
        if (m.grid.data() == grid.data())
            return m;
    ElevationMaxima& m = cached[0].grid.empty() ? cached[0] : cached[1];
    BuildElevationMaxima(grid, m);
    return m;
}

// GridMaxElevation of the grid, which the maxima know (a test below holds them to it).
double TopOf(ByteSpan grid)
{
    return DecodeElevation(MaximaOf(grid).highest);
}

std::vector<std::uint8_t> FlatGrid(double metres)
{
    const std::uint16_t v = static_cast<std::uint16_t>((metres + 10000.0) * 2.0);
    std::vector<std::uint8_t> b(ELEVATION_GRID_BYTES);
    for (std::size_t i = 0; i < b.size(); i += 2) {
        b[i] = static_cast<std::uint8_t>(v & 0xFF);
        b[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return b;
}

void SetCell(std::vector<std::uint8_t>& b, std::int32_t col, std::int32_t row, double metres)
{
    const std::uint16_t v = static_cast<std::uint16_t>((metres + 10000.0) * 2.0);
    const std::size_t at = (static_cast<std::size_t>(row) * ELEVATION_COLUMNS + static_cast<std::size_t>(col)) * 2;
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

ProfileSample SampleAt(ByteSpan grid, double lon, double lat)
{
    return {lon, lat, ElevationAt(grid, lon, lat)};
}

struct Tally {
    int lit = 0, shadow = 0, night = 0;
};

// Every sample of the profile, by the definition and by the fast march (the whole profile,
// each sample after its neighbour, and each sample alone), bit for bit. The top where the
// march stops may be lowered below the grid's highest cell: the definition takes it as given.
Tally ExpectIdentical(const ElevationProfile& profile, const SunPosition& sun, ByteSpan grid,
                      double top_lowered_by = 0.0)
{
    const double top = TopOf(grid) - top_lowered_by;
    std::vector<SampleSun> fast;
    ComputeProfileSun(profile, sun, MaximaOf(grid), top, fast);
    EXPECT_EQ(fast.size(), profile.samples.size());
    Tally tally;
    int mismatches = 0;
    for (std::size_t i = 0; i < profile.samples.size() && i < fast.size(); ++i) {
        const ProfileSample& s = profile.samples[i];
        const SampleSun plain = SampleSunPlain(sun, s, grid, top);
        const SampleSun single = SampleSunFast(sun, s, MaximaOf(grid), top);
        const bool same = fast[i].light == plain.light && single.light == plain.light &&
                          fast[i].elevation_deg == plain.elevation_deg && single.elevation_deg == plain.elevation_deg;
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << "sample " << i << " at " << s.lon << ", " << s.lat << " (" << s.elevation_m << " m), Sun "
                          << plain.elevation_deg << " deg: plain " << static_cast<int>(plain.light) << ", fast "
                          << static_cast<int>(fast[i].light) << ", single " << static_cast<int>(single.light);
        tally.lit += plain.light == SampleLight::Lit;
        tally.shadow += plain.light == SampleLight::Shadow;
        tally.night += plain.light == SampleLight::Night;
    }
    EXPECT_EQ(mismatches, 0);
    return tally;
}

ElevationProfile Transect(ByteSpan grid, GeoPoint a, GeoPoint b)
{
    ElevationProfile profile;
    SampleTransect(profile, a, b, TerrainData{ByteSpan(), grid});
    return profile;
}

// The definition's cases on ground whose answer is plain: flat ground at 0 m with one wall
// 1 km high and 8.5 km east of the sample.
TEST(SunlightTest, DefinitionOnAWall)
{
    std::vector<std::uint8_t> b = FlatGrid(0.0);
    for (std::int32_t col = GridColumn(10.3, ELEVATION_COLUMNS); col <= GridColumn(10.4, ELEVATION_COLUMNS); ++col)
        for (std::int32_t row = GridRow(20.2, ELEVATION_ROWS); row <= GridRow(19.8, ELEVATION_ROWS); ++row)
            SetCell(b, col, row, 1000.0);
    const ByteSpan grid(b);
    EXPECT_EQ(GridMaxElevation(grid), 1000.0);
    ElevationMaxima maxima;
    BuildElevationMaxima(grid, maxima);
    struct Case {
        double elevation_deg, azimuth_deg;
        SampleLight light;
    };
    const Case cases[] = {
        {2.0, 90.0, SampleLight::Shadow},   // the wall stands in the low Sun's way
        {2.0, 270.0, SampleLight::Lit},     // the Sun behind: nothing in the way
        {10.0, 90.0, SampleLight::Lit},     // over the wall's top before reaching it
        {90.0, 0.0, SampleLight::Lit},      // straight up
        {0.0, 90.0, SampleLight::Night},    // on the horizon is night
        {-0.5, 90.0, SampleLight::Night},   // below it
        {1e-9, 90.0, SampleLight::Shadow},  // just above, still behind the wall
        {1e-9, 270.0, SampleLight::Lit},    // just above, the far side flat
        {-89.0, 0.0, SampleLight::Night},
    };
    const ProfileSample sample = {10.0, 20.0, 0.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elevation_deg << " deg from " << c.azimuth_deg);
        const SunPosition sun = SunOver(sample.lon, sample.lat, c.elevation_deg, c.azimuth_deg);
        const SampleSun plain = SampleSunPlain(sun, sample, grid, 1000.0);
        EXPECT_EQ(plain.light, c.light);
        EXPECT_NEAR(plain.elevation_deg, c.elevation_deg, 1e-6);
        const SampleSun fast = SampleSunFast(sun, sample, maxima, 1000.0);
        EXPECT_EQ(fast.light, plain.light);
        EXPECT_EQ(fast.elevation_deg, plain.elevation_deg);
    }
    // Where the march stops, the sample is lit, even where the ray would meet the wall later
    // on (with the top lowered to 500 m): the first sample meets it at the step where the
    // second is already above the top, and that step does not shade the second.
    ElevationProfile pair;
    pair.samples = {{10.0, 20.0, 0.0}, {10.0, 20.0, 300.0}};
    const SunPosition low_east = SunOver(10.0, 20.0, 2.0, 90.0);
    std::vector<SampleSun> light;
    ComputeProfileSun(pair, low_east, maxima, 500.0, light);
    ASSERT_EQ(light.size(), 2u);
    EXPECT_EQ(SampleSunPlain(low_east, pair.samples[0], grid, 500.0).light, SampleLight::Shadow);
    EXPECT_EQ(SampleSunPlain(low_east, pair.samples[1], grid, 500.0).light, SampleLight::Lit);
    EXPECT_EQ(light[0].light, SampleLight::Shadow);
    EXPECT_EQ(light[1].light, SampleLight::Lit);

    // The elevation is the angle over the sphere's horizontal plane at the sample, whatever
    // the sample's own height.
    const SunPosition sun = SunOver(10.0, 20.0, 30.0, 45.0);
    EXPECT_NEAR(SunElevationDeg(sun, 10.0, 20.0), 30.0, 1e-9);
    EXPECT_EQ(SampleSunPlain(sun, {10.0, 20.0, -5000.0}, grid, 1000.0).elevation_deg, SunElevationDeg(sun, 10.0, 20.0));
}

// The block maxima are what the fast march trusts: every block at every level holds the
// highest of its cells, and nothing lower.
TEST(SunlightTest, MaximaHoldTheHighestOfTheirCells)
{
    const ByteSpan grid(FeatureElevationBlock());
    const ElevationMaxima& m = MaximaOf(grid);
    const auto stored = [&](std::int32_t c, std::int32_t r) {
        const std::size_t at = (static_cast<std::size_t>(r) * ELEVATION_COLUMNS + static_cast<std::size_t>(c)) * 2;
        return static_cast<std::uint16_t>(grid[at] | (grid[at + 1] << 8));
    };
    std::mt19937 random(7);
    for (int level = MAXIMA_FIRST_LEVEL; level <= MAXIMA_LAST_LEVEL; ++level) {
        SCOPED_TRACE(level);
        const std::int32_t across = m.level_columns[level];
        const std::int32_t down = (ELEVATION_ROWS + (1 << level) - 1) >> level;
        const int tries = level <= 5 ? 40 : 8;
        for (int t = 0; t < tries; ++t) {
            // The last block of a row and of a column too: the grid's edges cut them short.
            const std::int32_t b =
                t == 0 ? across - 1 : static_cast<std::int32_t>(random() % static_cast<unsigned>(across));
            const std::int32_t a =
                t == 1 ? down - 1 : static_cast<std::int32_t>(random() % static_cast<unsigned>(down));
            std::uint16_t highest = 0;
            for (std::int32_t r = a << level; r < std::min((a + 1) << level, ELEVATION_ROWS); ++r)
                for (std::int32_t c = b << level; c < std::min((b + 1) << level, ELEVATION_COLUMNS); ++c)
                    highest = std::max(highest, stored(c, r));
            EXPECT_EQ(m.blocks[m.level_start[level] + static_cast<std::size_t>(a) * static_cast<std::size_t>(across) +
                               static_cast<std::size_t>(b)],
                      highest);
        }
    }
    for (std::int32_t r : {0, 1, 1439, 2878, 2879}) {
        std::uint16_t highest = 0;
        for (std::int32_t c = 0; c < ELEVATION_COLUMNS; ++c)
            highest = std::max(highest, stored(c, r));
        EXPECT_EQ(m.row_highest[static_cast<std::size_t>(r)], highest);
    }
    EXPECT_EQ(DecodeElevation(m.highest), GridMaxElevation(grid));
}

// The bounds place positions with a rough arc tangent and a margin of 2e-5 radians for it.
TEST(SunlightTest, RoughArcTangentStaysWithinItsMargin)
{
    double worst = 0.0;
    for (int i = 0; i <= 2000000; ++i) {
        const double angle = -3.14159265358979323846 + i * (2 * 3.14159265358979323846 / 2000000);
        for (double r : {1e-3, 1.0, 1737.4}) {
            const double y = r * std::sin(angle), x = r * std::cos(angle);
            worst = std::max(worst, std::fabs(RoughAtan2ForTest(y, x) - std::atan2(y, x)));
        }
    }
    EXPECT_LT(worst, 1.5e-5);  // 1.15e-5 from the rounded coefficients
    EXPECT_EQ(RoughAtan2ForTest(0.0, 0.0), 0.0);
    EXPECT_NEAR(RoughAtan2ForTest(1.0, 0.0), 90.0 * DEG, 1.1e-5);
    EXPECT_NEAR(RoughAtan2ForTest(0.0, -1.0), 180.0 * DEG, 1.1e-5);
    EXPECT_NEAR(RoughAtan2ForTest(-1.0, -1e-300), -90.0 * DEG, 1.1e-5);
}

// Across a crater at a low Sun from the east and from the west: the floor goes from shadow
// to light as the Sun climbs.
TEST(SunlightTest, CraterFloorAtALowSun)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        const bool real = g.name[0] == 'r';
        // Copernicus, 93 km across and 3.8 km deep; or the synthetic crater.
        const double lon = real ? -20.08 : FEATURE_CRATER_LON, lat = real ? 9.62 : FEATURE_CRATER_LAT;
        const ElevationProfile profile = Transect(g.bytes, {lon - 1.8, lat + 0.05}, {lon + 1.8, lat - 0.05});
        Tally total;
        for (double e : {0.3, 1.0, 2.0, 4.0, 8.0, 15.0})
            for (double azimuth : {90.0, 270.0, 120.0}) {
                SCOPED_TRACE(testing::Message() << e << " deg from " << azimuth);
                const Tally t = ExpectIdentical(profile, SunOver(lon, lat, e, azimuth), g.bytes);
                total.lit += t.lit, total.shadow += t.shadow;
            }
        EXPECT_GT(total.lit, 0);
        EXPECT_GT(total.shadow, 0);
    }
}

// Over a pole, where the columns crowd together and the bounds take whole rows: the Sun low
// from several sides and the Sun of real moments.
TEST(SunlightTest, AcrossThePoles)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        for (double pole : {-1.0, 1.0}) {
            const ElevationProfile profile = Transect(g.bytes, {10.0, pole * 87.5}, {-170.0, pole * 87.5});
            Tally total;
            for (double e : {0.5, 1.5, 3.0})
                for (double azimuth : {0.0, 100.0, 200.0, 300.0}) {
                    const Tally t = ExpectIdentical(profile, SunOver(0.0, pole * 89.0, e, azimuth), g.bytes);
                    total.lit += t.lit, total.shadow += t.shadow;
                }
            for (UtcSeconds moment : {UtcSeconds{1797595200}, UtcSeconds{1500000000}, UtcSeconds{-1000000000}})
                ExpectIdentical(profile, SunAt(moment), g.bytes);
            EXPECT_GT(total.lit, 0);
            EXPECT_GT(total.shadow, 0);
        }
    }
}

// Rays that cross the 180-degree seam, from both sides.
TEST(SunlightTest, AcrossTheSeam)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        const ElevationProfile profile = Transect(g.bytes, {177.0, 3.0}, {-177.0, 1.0});
        Tally total;
        for (double e : {0.5, 2.0, 6.0})
            for (double azimuth : {90.0, 270.0, 60.0, 240.0}) {
                const Tally t = ExpectIdentical(profile, SunOver(180.0, 2.0, e, azimuth), g.bytes);
                total.lit += t.lit, total.shadow += t.shadow;
            }
        EXPECT_GT(total.lit, 0);
        EXPECT_GT(total.shadow, 0);
    }
}

// The Sun a hair above a sample's horizon: the longest rays of all, rising by the sphere's
// curvature alone.
TEST(SunlightTest, SunJustAboveTheHorizon)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        const ElevationProfile profile = Transect(g.bytes, {-30.0, -40.0}, {-28.0, -41.0});
        const ProfileSample& middle = profile.samples[profile.samples.size() / 2];
        for (double e : {1e-12, 1e-9, 1e-6, 1e-3, 0.0, -1e-12, -1e-6, -1e-3})
            for (double azimuth : {0.0, 90.0, 180.0, 270.0}) {
                const SunPosition sun = SunOver(middle.lon, middle.lat, e, azimuth);
                ExpectIdentical(profile, sun, g.bytes);
                // Unlit is night below the horizon the Sun was placed at, shadow above it; at
                // 0 degrees itself the computed elevation's sign is the rounding's.
                const SampleSun at = SampleSunPlain(sun, middle, g.bytes, TopOf(g.bytes));
                EXPECT_NEAR(at.elevation_deg, e, 1e-9);
                if (e != 0.0 && at.light != SampleLight::Lit) {
                    EXPECT_EQ(at.light, e > 0.0 ? SampleLight::Shadow : SampleLight::Night);
                }
            }
    }
}

// Short profiles anywhere under random Suns, mostly low ones, each profile a random walk of
// samples about a kilometre apart as the sampler makes them.
TEST(SunlightTest, RandomProfilesAndSuns)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        std::mt19937_64 random(20261219);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        Tally total;
        for (int n = 0; n < 400; ++n) {
            const double lon0 = unit(random) * 360.0 - 180.0;
            const double lat0 = std::asin(unit(random) * 2.0 - 1.0) / DEG;
            const double heading = unit(random) * 360.0 * DEG;
            ElevationProfile profile;
            for (int i = 0; i < 8; ++i) {
                const double lat = std::clamp(lat0 + i * std::cos(heading) / 32.0, -90.0, 90.0);
                const double lon =
                    WrapLongitude(lon0 + i * std::sin(heading) / 32.0 / std::max(0.01, std::cos(lat * DEG)));
                profile.samples.push_back(SampleAt(g.bytes, lon, lat));
            }
            const double pick = unit(random);
            const double e = pick < 0.4   ? unit(random)
                             : pick < 0.7 ? 1.0 + 4.0 * unit(random)
                                          : 5.0 + 55.0 * unit(random);
            const SunPosition sun = SunOver(lon0, lat0, e, unit(random) * 360.0);
            const Tally t = ExpectIdentical(profile, sun, g.bytes, n % 4 == 0 ? 3000.0 : 0.0);
            total.lit += t.lit, total.shadow += t.shadow;
        }
        EXPECT_GT(total.lit, 400);
        EXPECT_GT(total.shadow, 400);
    }
}

// The longest profile with the Sun grazing it all along, at a real moment.
TEST(SunlightTest, LongestGrazingProfile)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        const SunPosition sun = SunAt(1797595200);  // 2026-12-18 12:00 UTC
        double a_lon, a_lat, b_lon, b_lat;
        GrazingTransect(sun, 2.0, a_lon, a_lat, b_lon, b_lat);
        const ElevationProfile profile = Transect(g.bytes, {a_lon, a_lat}, {b_lon, b_lat});
        ASSERT_EQ(profile.samples.size(), 5761u);
        const Tally t = ExpectIdentical(profile, sun, g.bytes);
        EXPECT_EQ(t.night, 0);
        EXPECT_GT(t.lit, 100);
        EXPECT_GT(t.shadow, 100);
    }
}

// The form with maxima of its own builds them for the grid it is given, and again for another.
TEST(SunlightTest, OwnMaximaFollowTheGrid)
{
    const std::vector<std::uint8_t> flat = FlatGrid(-500.0);
    const ByteSpan grids[] = {ByteSpan(FeatureElevationBlock()), ByteSpan(flat), ByteSpan(FeatureElevationBlock())};
    for (const ByteSpan& grid : grids) {
        const ElevationProfile profile = Transect(grid, {FEATURE_CRATER_LON - 1.5, FEATURE_CRATER_LAT},
                                                  {FEATURE_CRATER_LON + 1.5, FEATURE_CRATER_LAT});
        const SunPosition sun = SunOver(FEATURE_CRATER_LON, FEATURE_CRATER_LAT, 3.0, 90.0);
        const double top = GridMaxElevation(grid);
        std::vector<SampleSun> own;
        ComputeProfileSun(profile, sun, grid, top, own);
        ASSERT_EQ(own.size(), profile.samples.size());
        for (std::size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ(own[i].light, SampleSunPlain(sun, profile.samples[i], grid, top).light) << i;
    }
}

// A point's ray by both marches, and the point's light by both: the same answer, every time.
SampleLight ExpectSameLight(const SunPosition& sun, double lon, double lat, double z, ByteSpan grid, double top)
{
    const SampleLight plain = PointLightPlain(sun, lon, lat, z, grid, top);
    const SampleLight fast = PointLight(sun, lon, lat, z, MaximaOf(grid), top);
    EXPECT_EQ(fast, plain) << lon << ", " << lat << " (" << z << " m), Sun " << SunElevationDeg(sun, lon, lat)
                           << " deg, top " << top;
    return plain;
}

// The grid of the cases below: flat ground at 0 m with one block of cells 5000 m high (its
// east edge at 10.25 E) and one pit 3000 m deep, 15 km square, around 30.25 E on the equator.
const std::vector<std::uint8_t>& BlockAndPitGrid()
{
    static const std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> g = FlatGrid(0.0);
        for (std::int32_t col = GridColumn(10.0, ELEVATION_COLUMNS); col < GridColumn(10.25, ELEVATION_COLUMNS); ++col)
            for (std::int32_t row = GridRow(20.25, ELEVATION_ROWS); row < GridRow(19.75, ELEVATION_ROWS); ++row)
                SetCell(g, col, row, 5000.0);
        for (std::int32_t col = GridColumn(30.0, ELEVATION_COLUMNS); col < GridColumn(30.5, ELEVATION_COLUMNS); ++col)
            for (std::int32_t row = GridRow(0.25, ELEVATION_ROWS); row < GridRow(-0.25, ELEVATION_ROWS); ++row)
                SetCell(g, col, row, -3000.0);
        return g;
    }();
    return b;
}

// The angle is never NaN, even where the product of two unit vectors rounds past 1.
TEST(SunlightTest, ClampedArcSineOfAProduct)
{
    EXPECT_EQ(ClampedAsinDeg(std::nextafter(1.0, 2.0)), 90.0);
    EXPECT_EQ(ClampedAsinDeg(std::nextafter(-1.0, -2.0)), -90.0);
    EXPECT_EQ(ClampedAsinDeg(1.0), 90.0);
    EXPECT_NEAR(ClampedAsinDeg(0.5), 30.0, 1e-12);
    EXPECT_EQ(ClampedAsinDeg(0.0), 0.0);
}

// The Sun straight over a sample (2026-12-18 23:00 UTC, the transect from its subsolar point):
// the product rounds past 1 there. Its elevation is a number, and the table copied with
// light on is one that the paste takes back.
TEST(SunlightTest, SunOverTheSubsolarPointIsANumber)
{
    const ByteSpan grid(FeatureElevationBlock());
    const SunPosition sun = SunAt(1797634800);
    const ElevationProfile profile = Transect(grid, {61.391706850439817, -1.3036521876266502}, {62.0, -1.0});
    ASSERT_GT(profile.samples.size(), 2u);
    std::vector<SampleSun> light;
    ComputeProfileSun(profile, sun, MaximaOf(grid), TopOf(grid), light);
    ASSERT_EQ(light.size(), profile.samples.size());
    for (const SampleSun& s : light) {
        EXPECT_TRUE(std::isfinite(s.elevation_deg));
        EXPECT_GT(s.elevation_deg, 89.0);
        EXPECT_EQ(s.light, SampleLight::Lit);
    }
    EXPECT_EQ(light[0].elevation_deg, SunElevationDeg(sun, profile.samples[0].lon, profile.samples[0].lat));
    EXPECT_TRUE(std::isfinite(SampleSunPlain(sun, profile.samples[0], grid, TopOf(grid)).elevation_deg));
    const std::wstring table = ProfileTableText(profile, grid, &light);
    EXPECT_EQ(table.find(L"nan"), std::wstring::npos);
    const PastedTransect back = ParseTransectText(table.c_str(), table.size());
    EXPECT_TRUE(back.valid);
    EXPECT_NEAR(back.a.lon, 61.391706850439817, 1e-6);
    EXPECT_NEAR(back.b.lat, -1.0, 1e-6);
}

// The ray alone decides, against what the geometry says on its own. From the block's top,
// 5 km over flat ground, the horizon lies acos(R / (R + 5 km)) = 4.34 degrees below the
// horizontal plane: a Sun above that is seen (lit past the terminator), one below it is not.
// Just inside the block's east edge, the first step is already over the flat ground.
TEST(SunlightTest, PeakPastTheTerminator)
{
    const ByteSpan grid(BlockAndPitGrid());
    const double dip = std::acos(1737.4 / 1742.4) / DEG;
    ASSERT_NEAR(dip, 4.342, 0.001);
    const double lon = 10.25 - 0.002, lat = 20.0;
    ASSERT_EQ(ElevationAt(grid, lon, lat), 5000.0);
    struct Case {
        double elevation_deg;
        SampleLight light;
    };
    const Case cases[] = {
        {2.0, SampleLight::Lit},     {-0.8, SampleLight::Lit},
        {-4.25, SampleLight::Lit},  // dips to 200 m over the ground, 100 km out
        {-4.45, SampleLight::Night}, {-10.0, SampleLight::Night},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevation_deg);
        const SunPosition sun = SunOver(lon, lat, c.elevation_deg, 90.0);
        EXPECT_EQ(ExpectSameLight(sun, lon, lat, 5000.0, grid, 5000.0), c.light);
        const SampleSun sample = SampleSunPlain(sun, {lon, lat, 5000.0}, grid, 5000.0);
        EXPECT_EQ(sample.light, c.light);
        EXPECT_NEAR(sample.elevation_deg, c.elevation_deg, 1e-9);
        const SampleSun fast = SampleSunFast(sun, {lon, lat, 5000.0}, MaximaOf(grid), 5000.0);
        EXPECT_EQ(fast.light, c.light);
        EXPECT_EQ(fast.elevation_deg, sample.elevation_deg);
    }
    // At the block's middle the ray's first steps stay over the block's own cells, below
    // their top whenever it starts downward.
    EXPECT_EQ(ExpectSameLight(SunOver(10.125, 20.0, -0.8, 90.0), 10.125, 20.0, 5000.0, grid, 5000.0),
              SampleLight::Night);
}

// On flat ground the first step, 0.5 km out, is sqrt(R^2 + R sin e + 0.25) - R above it:
// above the ground (and the top, 0 m) down to sin e = -0.25 / R, e = -0.008245 degrees.
TEST(SunlightTest, FlatGroundAtTheHorizon)
{
    const std::vector<std::uint8_t> flat = FlatGrid(0.0);
    const ByteSpan grid(flat);
    const double critical = std::asin(-0.25 / 1737.4) / DEG;
    ASSERT_NEAR(critical, -0.008245, 1e-6);
    for (double e : {critical + 1e-5, 1e-9, 0.0})
        EXPECT_EQ(ExpectSameLight(SunOver(-40.0, 15.0, e, 200.0), -40.0, 15.0, 0.0, grid, 0.0), SampleLight::Lit) << e;
    for (double e : {critical - 1e-5, -1.0})
        EXPECT_EQ(ExpectSameLight(SunOver(-40.0, 15.0, e, 200.0), -40.0, 15.0, 0.0, grid, 0.0), SampleLight::Night)
            << e;
}

// The pit's floor at 3000 m below the ground, 7.6 km from its walls: the ray from the middle
// rises by 7.6 km * tan e (and 17 m by the curvature) on its way to the wall, and the day's Sun
// below atan(2.98 / 7.6) = 21.4 degrees leaves the floor in shadow.
TEST(SunlightTest, CraterFloorInDayShadow)
{
    const ByteSpan grid(BlockAndPitGrid());
    const double lon = 30.25, lat = 0.0;
    ASSERT_EQ(ElevationAt(grid, lon, lat), -3000.0);
    struct Case {
        double elevation_deg, azimuth_deg;
        SampleLight light;
    };
    const Case cases[] = {
        {15.0, 90.0, SampleLight::Shadow}, {20.5, 270.0, SampleLight::Shadow}, {22.5, 90.0, SampleLight::Lit},
        {45.0, 180.0, SampleLight::Lit},   {90.0, 0.0, SampleLight::Lit},      {-2.0, 90.0, SampleLight::Night},
        {15.0, 0.0, SampleLight::Shadow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpectSameLight(SunOver(lon, lat, c.elevation_deg, c.azimuth_deg), lon, lat, -3000.0, grid, 5000.0),
                  c.light)
            << c.elevation_deg << " deg from " << c.azimuth_deg;
}

// A ray that starts below the dip to the grid's lowest cell meets the ground. But only as
// the definition says: a top set below the point is passed at the first step, and the ray
// is clear there. Around the dip, both marches agree step for step.
TEST(SunlightTest, RayBelowTheDip)
{
    const ByteSpan grid(BlockAndPitGrid());
    const double lon = 10.25 - 0.002, lat = 20.0;
    const SunPosition sun = SunOver(lon, lat, -6.0, 90.0);
    EXPECT_EQ(ExpectSameLight(sun, lon, lat, 5000.0, grid, 5000.0), SampleLight::Night);
    EXPECT_EQ(ExpectSameLight(sun, lon, lat, 5000.0, grid, 3000.0), SampleLight::Lit);
    EXPECT_EQ(ExpectSameLight(sun, lon, lat, 5000.0, grid, 4947.0), SampleLight::Lit);    // step 1 at 4947.7 m
    EXPECT_EQ(ExpectSameLight(sun, lon, lat, 5000.0, grid, 4948.0), SampleLight::Night);  // then it dips
    // A point under the ground is in its shadow, whatever the Sun.
    EXPECT_EQ(ExpectSameLight(SunOver(-60.0, -30.0, 30.0, 0.0), -60.0, -30.0, -1000.0, grid, 5000.0),
              SampleLight::Shadow);
    // 1 km over flat ground the ray touches it at acos(R / (R + 1 km)) = 1.9437 degrees.
    const Vec3 u = UnitVector({-60.0, -30.0});
    const Vec3 p = {1738.4 * u.x, 1738.4 * u.y, 1738.4 * u.z};
    const double touch = std::acos(1737.4 / 1738.4) / DEG;
    int clear = 0, blocked = 0;
    for (int i = -40; i <= 40; ++i) {
        const double e = -touch + i * 2.5e-5;
        for (double azimuth : {0.0, 45.0, 90.0}) {
            const SunPosition s = SunOver(-60.0, -30.0, e, azimuth);
            const Vec3 dir = {s.x, s.y, s.z};
            const bool plain = RayClearsTerrainPlain(p, dir, grid, 5000.0);
            EXPECT_EQ(RayClearsTerrain(p, dir, MaximaOf(grid), 5000.0), plain) << e << " deg from " << azimuth;
            clear += plain, blocked += !plain;
        }
    }
    EXPECT_GT(clear, 50);
    EXPECT_GT(blocked, 50);
    const Vec3 nowhere = {std::nan(""), 0.0, 0.0};
    EXPECT_FALSE(RayClearsTerrainPlain(p, nowhere, grid, 5000.0));
    EXPECT_FALSE(RayClearsTerrain(p, nowhere, MaximaOf(grid), 5000.0));
    // A direction never filled in would step in place for ever.
    const Vec3 zero = {0.0, 0.0, 0.0};
    EXPECT_FALSE(RayClearsTerrainPlain(p, zero, grid, 5000.0));
    EXPECT_FALSE(RayClearsTerrain(p, zero, MaximaOf(grid), 5000.0));
}

// A grazing ray along a polar rim, hour by hour over 2020: at the Connecting Ridge near the
// south pole on the real grid, and on the synthetic peak next to the north pole. Lit at many
// hours with the Sun below the horizontal plane.
TEST(SunlightTest, GrazingRayAlongAPolarRim)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        const bool real = g.name[0] == 'r';
        const double lon = real ? -137.49 : 45.0, lat = real ? -89.46 : 88.5;
        const double z = ElevationAt(g.bytes, lon, lat);
        int lit = 0, lit_below = 0, up = 0, hours = 0;
        for (UtcSeconds t = 1577836800; t < 1609459200; t += 3600, ++hours) {
            const SunPosition sun = SunAt(t);
            const double e = SunElevationDeg(sun, lon, lat);
            const SampleLight light = hours % 8 == 0 ? ExpectSameLight(sun, lon, lat, z, g.bytes, TopOf(g.bytes))
                                                     : PointLight(sun, lon, lat, z, MaximaOf(g.bytes), TopOf(g.bytes));
            lit += light == SampleLight::Lit;
            lit_below += light == SampleLight::Lit && !(e > 0.0);
            up += e > 0.0;
        }
        EXPECT_EQ(hours, 8784);
        EXPECT_GT(lit_below, hours / 10) << lit << " hours lit, " << up << " with the Sun up";
        if (real) {
            // What the issue measured there by this rule, and by the rule that needed the Sun
            // up: 82.1 % and 48.6 % of the hours.
            EXPECT_NEAR(100.0 * lit / hours, 82.1, 0.2);
            EXPECT_NEAR(100.0 * (lit - lit_below) / hours, 48.6, 0.2);
        }
    }
}

// Every cell of the cap around a pole (the south pole of the real grid; the synthetic grid
// has a pit there, and the north pole), at its centre and with its own elevation, at moments
// through a year: the Sun circles it a degree and a half above and below the horizontal
// plane, from every side.
TEST(SunlightTest, WholePolarCap)
{
    constexpr std::int32_t CAP_ROWS = 2;  // within 1/8 degree of the pole, 3.8 km
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        const bool real = g.name[0] == 'r';
        const double top = TopOf(g.bytes);
        Tally total;
        for (UtcSeconds moment :
             {UtcSeconds{1577836800}, UtcSeconds{1586000000}, UtcSeconds{1594000000}, UtcSeconds{1602000000}}) {
            const SunPosition sun = SunAt(moment);
            int mismatches = 0;
            const std::int32_t first_row = real ? ELEVATION_ROWS - CAP_ROWS : 0;
            for (std::int32_t row = first_row; row < first_row + CAP_ROWS; ++row)
                for (std::int32_t col = 0; col < ELEVATION_COLUMNS; ++col) {
                    const double lon = -180.0 + (col + 0.5) / 16.0, lat = 90.0 - (row + 0.5) / 16.0;
                    const double z = ElevationAt(g.bytes, lon, lat);
                    const SampleLight plain = PointLightPlain(sun, lon, lat, z, g.bytes, top);
                    const SampleLight fast = PointLight(sun, lon, lat, z, MaximaOf(g.bytes), top);
                    if (fast != plain && ++mismatches <= 5)
                        ADD_FAILURE() << "cell " << col << ", " << row << " at " << moment << ": plain "
                                      << static_cast<int>(plain) << ", fast " << static_cast<int>(fast);
                    total.lit += plain == SampleLight::Lit;
                    total.shadow += plain == SampleLight::Shadow;
                    total.night += plain == SampleLight::Night;
                }
            EXPECT_EQ(mismatches, 0) << moment;
        }
        EXPECT_GT(total.lit, 1000);
        EXPECT_GT(total.shadow + total.night, 1000);
    }
}

// Random cells anywhere, at their centres and elevations, under Suns mostly near their
// horizon and below it; then random points at any height, the top at times set lower.
TEST(SunlightTest, RandomCells)
{
    for (const Grid& g : Grids()) {
        SCOPED_TRACE(g.name);
        std::mt19937_64 random(33);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        Tally total;
        int lit_below = 0;
        for (int n = 0; n < 6000; ++n) {
            const std::int32_t col = static_cast<std::int32_t>(random() % ELEVATION_COLUMNS);
            const std::int32_t row = static_cast<std::int32_t>(random() % ELEVATION_ROWS);
            double lon = -180.0 + (col + 0.5) / 16.0, lat = 90.0 - (row + 0.5) / 16.0;
            double z = ElevationAt(g.bytes, lon, lat);
            double top = TopOf(g.bytes);
            if (n >= 4000) {
                lon = unit(random) * 360.0 - 180.0;
                lat = std::asin(unit(random) * 2.0 - 1.0) / DEG;
                z = -10000.0 + 22000.0 * unit(random);
                top -= n % 3 == 0 ? 6000.0 * unit(random) : 0.0;
            }
            const double pick = unit(random);
            const double e = pick < 0.5   ? -3.0 * unit(random)
                             : pick < 0.8 ? 3.0 * unit(random)
                                          : 40.0 * unit(random) - 20.0;
            const SunPosition sun = SunOver(lon, lat, e, unit(random) * 360.0);
            const SampleLight light = ExpectSameLight(sun, lon, lat, z, g.bytes, top);
            total.lit += light == SampleLight::Lit;
            total.shadow += light == SampleLight::Shadow;
            total.night += light == SampleLight::Night;
            lit_below += light == SampleLight::Lit && e < 0.0;
        }
        EXPECT_GT(total.lit, 500);
        EXPECT_GT(total.shadow, 300);
        EXPECT_GT(total.night, 500);
        EXPECT_GT(lit_below, 50);
    }
}

// The definition tests a step's terrain before its height over the top: the first step over
// the top still counts when it meets a wall. The wall of the first test, the top lowered to
// 500 m: the ray crosses it over the wall's near face (7.1 km out) for Suns of about 3.8
// degrees, at the step where the march ends.
TEST(SunlightTest, TheLastStepCounts)
{
    std::vector<std::uint8_t> b = FlatGrid(0.0);
    for (std::int32_t col = GridColumn(10.3, ELEVATION_COLUMNS); col <= GridColumn(10.4, ELEVATION_COLUMNS); ++col)
        for (std::int32_t row = GridRow(20.2, ELEVATION_ROWS); row <= GridRow(19.8, ELEVATION_ROWS); ++row)
            SetCell(b, col, row, 1000.0);
    const ByteSpan grid(b);
    ElevationMaxima maxima;
    BuildElevationMaxima(grid, maxima);
    int lit = 0, shadow = 0;
    for (int i = 0; i <= 200; ++i) {
        const double e = 3.0 + i * 0.01;
        const SunPosition sun = SunOver(10.0, 20.0, e, 90.0);
        const SampleLight plain = PointLightPlain(sun, 10.0, 20.0, 0.0, grid, 500.0);
        EXPECT_EQ(PointLight(sun, 10.0, 20.0, 0.0, maxima, 500.0), plain) << e;
        lit += plain == SampleLight::Lit, shadow += plain == SampleLight::Shadow;
    }
    EXPECT_GT(lit, 20);
    EXPECT_GT(shadow, 20);
}

}  // namespace
