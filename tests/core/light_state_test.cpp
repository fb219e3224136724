#include <gtest/gtest.h>

#include "terrain/light_state.h"
#include "tests/support/test_terrain.h"

namespace {

class LightStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SampleTransect(Profile, PointA, PointB, Terrain);
    }
};

constexpr UtcSeconds NOON = 1797595200;  // 2026-12-18 12:00 UTC

// The first L starts at the clock's moment; later ones keep the moment light had, and off
// leaves no light of the profile behind. Every change asks for a repaint and a new raster.
TEST_F(LightStateTest, TheFirstToggleTakesTheClockLaterOnesKeepTheMoment)
{
    ToggleLight(NOON);
    EXPECT_TRUE(LightOn);
    EXPECT_EQ(LightMoment, NOON);
    EXPECT_EQ(ProfileSun.size(), Profile.samples.size());
    EXPECT_GT(RepaintCount, 0);
    ASSERT_TRUE(StepLightMoment(3600));
    MapDirty = false;
    ToggleLight(NOON + 86400);
    EXPECT_FALSE(LightOn);
    EXPECT_TRUE(ProfileSun.empty());
    EXPECT_TRUE(MapDirty);
    ToggleLight(NOON + 86400);
    EXPECT_TRUE(LightOn);
    EXPECT_EQ(LightMoment, NOON + 3600);
    EXPECT_EQ(Sun.colongitude, SunAt(NOON + 3600).colongitude);
}

// A clock outside the range starts light at the nearer end of it.
TEST_F(LightStateTest, AClockOutsideTheRangeStartsAtItsEnd)
{
    ToggleLight(MOMENT_FIRST - 1000000);
    EXPECT_EQ(LightMoment, MOMENT_FIRST);
    ResetSharedState();
    ToggleLight(MOMENT_LAST + 1);
    EXPECT_EQ(LightMoment, MOMENT_LAST);
}

// Steps only while light is on, and none beyond the range's ends: nothing changes then.
TEST_F(LightStateTest, StepsStopAtTheEndsOfTheRange)
{
    EXPECT_FALSE(StepLightMoment(3600));
    EXPECT_FALSE(LightOn);
    ASSERT_TRUE(SetLightMoment(MOMENT_LAST - 3599));
    EXPECT_TRUE(StepLightMoment(3599));
    EXPECT_EQ(LightMoment, MOMENT_LAST);
    RepaintCount = 0;
    EXPECT_FALSE(StepLightMoment(1));
    EXPECT_EQ(LightMoment, MOMENT_LAST);
    EXPECT_EQ(RepaintCount, 0);
    ASSERT_TRUE(SetLightMoment(MOMENT_FIRST + 86399));
    EXPECT_FALSE(StepLightMoment(-86400));
    EXPECT_TRUE(StepLightMoment(-86399));
    EXPECT_EQ(LightMoment, MOMENT_FIRST);
    EXPECT_FALSE(SetLightMoment(MOMENT_FIRST - 1));
    EXPECT_FALSE(SetLightMoment(MOMENT_LAST + 1));
    EXPECT_EQ(LightMoment, MOMENT_FIRST);
}

// A pasted moment turns light on (and counts as its first moment); the transect stays, and
// the light follows the transect's changes.
TEST_F(LightStateTest, APastedMomentTurnsLightOnAndTheLightFollowsTheTransect)
{
    const ElevationProfile before = Profile;
    ASSERT_TRUE(SetLightMoment(NOON));
    EXPECT_TRUE(LightOn);
    EXPECT_EQ(Profile.samples.size(), before.samples.size());
    ToggleLight(NOON);
    ToggleLight(NOON + 999);
    EXPECT_EQ(LightMoment, NOON);
    std::vector<SampleSun> expected;
    PlaceTransect({10.0, 10.0}, {20.0, -5.0});
    ComputeProfileSun(Profile, Sun, Terrain.elevation, GridMaxElevation(Terrain.elevation), expected);
    ASSERT_EQ(ProfileSun.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ProfileSun[i].elevation_deg, expected[i].elevation_deg) << i;
        EXPECT_EQ(ProfileSun[i].light, expected[i].light) << i;
    }
}

// The light follows the grid it is given, and the top its march stops at with it: a grid
// swapped in after the first light is not marched only up to the old grid's highest cell.
TEST_F(LightStateTest, TheLightFollowsASwappedGrid)
{
    static const std::vector<std::uint8_t> low(ELEVATION_GRID_BYTES, 0);  // every cell at -10000 m
    Terrain.elevation = ByteSpan(low);
    ASSERT_TRUE(SetLightMoment(NOON));
    Terrain.elevation = ByteSpan(TestElevationBlock());
    PlaceTransect({10.0, 10.0}, {20.0, -5.0});
    std::vector<SampleSun> expected;
    ComputeProfileSun(Profile, Sun, Terrain.elevation, GridMaxElevation(Terrain.elevation), expected);
    ASSERT_EQ(ProfileSun.size(), expected.size());
    int shadow = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ProfileSun[i].light, expected[i].light) << i;
        shadow += expected[i].light == SampleLight::Shadow;
    }
    EXPECT_GT(shadow, 0);
}

}  // namespace
