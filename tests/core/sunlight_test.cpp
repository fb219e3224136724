#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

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
        for (double e : {1e-12, 1e-9, 1e-6, 1e-3, 0.0})
            for (double azimuth : {0.0, 90.0, 180.0, 270.0}) {
                const SunPosition sun = SunOver(middle.lon, middle.lat, e, azimuth);
                ExpectIdentical(profile, sun, g.bytes);
                const SampleSun at = SampleSunPlain(sun, middle, g.bytes, TopOf(g.bytes));
                EXPECT_EQ(at.light == SampleLight::Night, !(at.elevation_deg > 0.0));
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

}  // namespace
