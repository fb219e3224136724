#include <gtest/gtest.h>

#include <vector>

#include "terrain/light_over_time_state.h"
#include "terrain/light_state.h"
#include "terrain/transect_edit.h"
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

namespace {

int Drops = 0;
void CountDrop()
{
    ++Drops;
}

// The Earth comes and goes with the light, one entry per sample, at the moment's position.
TEST_F(LightStateTest, TheEarthFollowsTheLight)
{
    ToggleLight(NOON);
    ASSERT_EQ(ProfileEarth.size(), Profile.samples.size());
    EXPECT_EQ(Earth.sub_lon, EarthAt(NOON).sub_lon);
    std::vector<SampleEarth> want;
    ComputeProfileEarth(Profile, EarthAt(NOON), LightMaxima(), LightMaxElevation(), want);
    EXPECT_EQ(ProfileEarth[7].elevation_deg, want[7].elevation_deg);
    ASSERT_TRUE(StepLightMoment(86400));
    EXPECT_EQ(Earth.sub_lat, EarthAt(NOON + 86400).sub_lat);
    ToggleLight(NOON);
    EXPECT_TRUE(ProfileEarth.empty());
}

// A span's statistics go with any change of the moment, the transect or the light, and a
// running computation is told to stop each time.
TEST_F(LightStateTest, SpanStatisticsGoWithTheMomentTheTransectAndTheLight)
{
    ToggleLight(NOON);
    SpanDropRequest = CountDrop;
    const std::vector<SampleSpanStats> stats(Profile.samples.size(), SampleSpanStats{50.0, 3, 100.0});
    const struct {
        const char* what;
        void (*change)();
    } changes[] = {
        {"a step", [] { StepLightMoment(3600); }},
        {"a pasted moment", [] { SetLightMoment(NOON); }},
        {"a placed transect",
         [] {
             PlaceTransect({10.0, 10.0}, {20.0, 5.0});
         }},
        {"a pick of A",
         [] {
             PickPoint({1.0, 1.0});
         }},
        {"light off", [] { ToggleLight(NOON); }},
    };
    for (const auto& c : changes) {
        if (!LightOn)
            ToggleLight(NOON);
        if (Profile.samples.empty())
            PickPoint({30.0, 2.0});
        std::vector<SampleSpanStats> samples(Profile.samples.size(), stats[0]);
        samples.back().sunlit_percent = 10.0;
        ShowSpanStatistics(NOON, NOON + 7200, 2, samples);
        ASSERT_TRUE(ShownSpan.shown) << c.what;
        EXPECT_EQ(ShownSpan.lowest_sunlit, 10.0);
        EXPECT_EQ(ShownSpan.highest_sunlit, 50.0);
        RunningSpan = {true, 2, 40};
        const int drops = Drops;
        c.change();
        EXPECT_FALSE(ShownSpan.shown) << c.what;
        EXPECT_FALSE(RunningSpan.running) << c.what;
        EXPECT_GT(Drops, drops) << c.what;
    }
    // Results for another count of samples than the profile's are not taken.
    ToggleLight(NOON);
    ShowSpanStatistics(NOON, NOON + 7200, 2, std::vector<SampleSpanStats>(Profile.samples.size() + 1));
    EXPECT_FALSE(ShownSpan.shown);
}

// The hovered sample's next change is the core's, computed again when the hover or the
// moment changes (the same sample twice, the moment past its change in between).
TEST_F(LightStateTest, TheHoveredNextChangeIsTheSamplesOwn)
{
    ToggleLight(NOON);
    EXPECT_FALSE(HoveredNextChange().found);  // nothing hovered
    for (const std::int32_t i : {0, 40, 40, 200}) {
        HoverIndex = i;
        UtcSeconds want = 0;
        bool lit = false;
        const bool found = NextLightChange(Profile.samples[static_cast<std::size_t>(i)], LightMoment, 1, LightMaxima(),
                                           LightMaxElevation(), want, lit);
        const HoveredChange got = HoveredNextChange();
        EXPECT_EQ(got.found, found) << i;
        if (found) {
            EXPECT_EQ(got.moment, want) << i;
            EXPECT_EQ(got.becomes_lit, lit) << i;
        }
        // Past the change found: the next one is another.
        ASSERT_TRUE(SetLightMoment(found ? want + 60 : LightMoment + 86400));
    }
}

}  // namespace
