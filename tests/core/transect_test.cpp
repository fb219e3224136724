/*
 * Checks SampleTransect against a synthetic elevation grid: it samples the great circle between
 * two points at even steps and reads an elevation at each sample. Each test fills the fixture's
 * profile, checks the sample count, then checks positions or length where the case needs them.
 * Counts follow from the arc: the number of steps is the arc in degrees times 32, rounded up and
 * at least one, and there is one more sample than steps. Most cases end in ExpectConsistent, which
 * recomputes elevations and extremes from the stored positions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/test_terrain.h"

namespace {

class SampleTransectTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }

    ElevationProfile profile;
    TerrainData terrain{ByteSpan(), ByteSpan(TestElevationBlock())};

    // Every sample's elevation is the lookup of its own position, and min/max bound them.
    void ExpectConsistent() const
    {
        // front() needs a non-empty profile, so callers assert the sample count first; a failed
        // ASSERT leaves the test before this runs. Exact equality holds because the same lookup is
        // repeated on the same stored coordinates.
        double lo = profile.samples.front().elevation_m, hi = lo;
        for (const ProfileSample& s : profile.samples) {
            EXPECT_EQ(s.elevation_m, ElevationAt(terrain.elevation, s.lon, s.lat));
            lo = std::fmin(lo, s.elevation_m);
            hi = std::fmax(hi, s.elevation_m);
        }
        EXPECT_EQ(profile.min_m, lo);
        EXPECT_EQ(profile.max_m, hi);
    }
};

TEST_F(SampleTransectTest, DefaultTransect)
{
    SampleTransect(profile, {-18.0, 7.0}, {9.0, 4.0}, terrain);
    // The arc is about 27.037 degrees; times 32 that is 865.2, rounded up to 866 steps and so 867
    // samples.
    ASSERT_EQ(profile.samples.size(), 867u);
    EXPECT_NEAR(profile.length_km, 819.857, 0.001);
    EXPECT_EQ(profile.samples.front().lon, -18.0);
    EXPECT_EQ(profile.samples.front().lat, 7.0);
    EXPECT_EQ(profile.samples.back().lon, 9.0);
    EXPECT_EQ(profile.samples.back().lat, 4.0);
    EXPECT_NEAR(profile.samples[1].lon, -17.968661, 1e-6);
    EXPECT_NEAR(profile.samples[1].lat, 6.997314, 1e-6);
    ExpectConsistent();

    // Equal steps of at most 1/32 degree of arc.
    const double step = profile.length_km / 866.0 / LUNAR_RADIUS_KM * 180.0 / 3.14159265358979323846;
    // 866 steps give about 0.03122 degrees, just under the limit of 0.03125; 865 would give
    // 0.03126 and fail.
    EXPECT_LE(step, 1.0 / 32.0);
}

TEST_F(SampleTransectTest, CoincidentAndNearbyEndsGiveTwoSamples)
{
    SampleTransect(profile, {12.5, -30.25}, {12.5, -30.25}, terrain);
    ASSERT_EQ(profile.samples.size(), 2u);
    EXPECT_EQ(profile.length_km, 0.0);
    EXPECT_EQ(profile.samples[0].lon, 12.5);
    EXPECT_EQ(profile.samples[1].lat, -30.25);
    EXPECT_EQ(profile.min_m, ElevationAt(terrain.elevation, 12.5, -30.25));
    EXPECT_EQ(profile.max_m, profile.min_m);

    // A = B at a pole takes the other auxiliary axis and still yields two samples.
    SampleTransect(profile, {0.0, 90.0}, {0.0, 90.0}, terrain);
    EXPECT_EQ(profile.samples.size(), 2u);

    // An arc of about 0.01 degree is shorter than one step, so only the two ends remain.
    SampleTransect(profile, {10.0, 5.0}, {10.01, 5.0}, terrain);
    ASSERT_EQ(profile.samples.size(), 2u);
    EXPECT_EQ(profile.samples[0].lon, 10.0);
    EXPECT_EQ(profile.samples[1].lon, 10.01);
    ExpectConsistent();
}

TEST_F(SampleTransectTest, CrossesTheAntimeridianTheShortWay)
{
    SampleTransect(profile, {170.0, 0.0}, {-170.0, 0.0}, terrain);
    // The short way is 20 degrees, 640 steps; the long way round would be 340.
    ASSERT_EQ(profile.samples.size(), 641u);
    EXPECT_NEAR(profile.length_km, 20.0 * 3.14159265358979323846 / 180.0 * LUNAR_RADIUS_KM, 1e-9);
    // Longitude climbs to 180, then goes on from -180 to -170: compare unwrapped.
    double previous = 170.0;
    for (const ProfileSample& s : profile.samples) {
        // Maps -170 to 190, and makes 180 and -180 the same value, so either sign at the date line
        // passes.
        const double unwrapped = s.lon < 0.0 ? s.lon + 360.0 : s.lon;
        EXPECT_GE(unwrapped, previous - 1e-9);
        EXPECT_NEAR(s.lat, 0.0, 1e-9);
        previous = unwrapped;
    }
    EXPECT_EQ(profile.samples.back().lon, -170.0);
    ExpectConsistent();
}

TEST_F(SampleTransectTest, AntipodalEndsTakeTheAuxiliaryAxis)
{
    // Equator: the path runs north over the pole.
    SampleTransect(profile, {0.0, 0.0}, {180.0, 0.0}, terrain);
    ASSERT_EQ(profile.samples.size(), 5761u);
    EXPECT_NEAR(profile.length_km, 5458.203, 0.001);
    // Half of the 5760 steps is 2880, and 2880 / 32 is 90 degrees from the start.
    EXPECT_NEAR(profile.samples[2880].lat, 90.0, 1e-9);
    EXPECT_NEAR(profile.samples[1].lat, 1.0 / 32.0, 1e-9);
    EXPECT_EQ(profile.samples.back().lon, 180.0);
    ExpectConsistent();

    // Pole to pole: the path runs down the meridian of 90 east.
    SampleTransect(profile, {0.0, 90.0}, {0.0, -90.0}, terrain);
    ASSERT_EQ(profile.samples.size(), 5761u);
    EXPECT_NEAR(profile.samples[2880].lon, 90.0, 1e-9);
    EXPECT_NEAR(profile.samples[2880].lat, 0.0, 1e-9);
    EXPECT_NEAR(profile.samples[1000].lon, 90.0, 1e-9);
    // The end point is stored as passed, its elevation read from the last grid row.
    EXPECT_EQ(profile.samples.back().lat, -90.0);
    // The end keeps its passed longitude of 0 although the path arrives along 90 east, so the
    // lookup uses the column of longitude 0.
    EXPECT_EQ(profile.samples.back().elevation_m, DecodeElevation(TestElevationValue(2880, 2879)));
    ExpectConsistent();
}

TEST_F(SampleTransectTest, KeepsItsStorageAndRewritesEveryField)
{
    // The longer path goes first: its 5761 samples leave room for the 867 that follow, so the
    // second call has no need to reallocate.
    SampleTransect(profile, {0.0, 0.0}, {180.0, 0.0}, terrain);
    const ProfileSample* storage = profile.samples.data();
    const std::size_t capacity = profile.samples.capacity();
    SampleTransect(profile, {-18.0, 7.0}, {9.0, 4.0}, terrain);
    EXPECT_EQ(profile.samples.data(), storage);
    EXPECT_EQ(profile.samples.capacity(), capacity);
    EXPECT_EQ(profile.samples.size(), 867u);
    EXPECT_NEAR(profile.length_km, 819.857, 0.001);
    ExpectConsistent();
}

}  // namespace
