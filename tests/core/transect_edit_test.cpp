#include <gtest/gtest.h>

#include "tests/support/test_terrain.h"

namespace {

class TransectEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SampleTransect(Profile, PointA, PointB, Terrain);
        ProfileRect = {20, 449, 780, 544};  // 760 wide
        MapDirty = false;
    }
};

TEST_F(TransectEditTest, FirstPickPlacesAAndEmptiesTheProfile)
{
    const double length = Profile.length_km;
    PickPoint({30.0, -10.0});
    EXPECT_EQ(AwaitingB, 1);
    EXPECT_TRUE(Profile.samples.empty());
    EXPECT_EQ(PointA.lon, 30.0);
    EXPECT_EQ(PointB.lon, DEFAULT_POINT_B.lon);  // kept, but neither drawn nor used
    EXPECT_EQ(Profile.length_km, length);        // the numbers keep the previous values
    EXPECT_EQ(RepaintCount, 1);
    EXPECT_FALSE(MapDirty);

    PickPoint({40.0, -10.0});
    EXPECT_EQ(AwaitingB, 0);
    EXPECT_EQ(PointB.lon, 40.0);
    ASSERT_GE(Profile.samples.size(), 2u);
    EXPECT_EQ(Profile.samples.front().lon, 30.0);
    EXPECT_EQ(Profile.samples.back().lon, 40.0);
    EXPECT_EQ(RepaintCount, 2);
    EXPECT_FALSE(MapDirty);
}

TEST_F(TransectEditTest, TwoPicksAtOnePointGiveAZeroLengthProfile)
{
    PickPoint({5.0, 5.0});
    PickPoint({5.0, 5.0});
    EXPECT_EQ(Profile.samples.size(), 2u);
    EXPECT_EQ(Profile.length_km, 0.0);
}

TEST_F(TransectEditTest, APickClearsTheHoverFirst)
{
    UpdateHover(779);
    ASSERT_EQ(HoverIndex, 866);
    PickPoint({0.0, 0.0});
    EXPECT_EQ(HoverIndex, -1);
    PickPoint({0.1, 0.0});  // a two-sample profile: no stale index 866 survives
    EXPECT_EQ(HoverIndex, -1);
}

TEST_F(TransectEditTest, HoverSpreadsColumnsOverSamples)
{
    const std::int32_t cases[][2] = {{0, 0}, {1, 1}, {380, 434}, {758, 865}, {759, 866}};
    for (const auto& c : cases) {
        UpdateHover(ProfileRect.left + c[0]);
        EXPECT_EQ(HoverIndex, c[1]) << "offset " << c[0];
    }
}

TEST_F(TransectEditTest, HoverRepaintsOnlyOnChange)
{
    UpdateHover(400);
    EXPECT_EQ(RepaintCount, 1);
    UpdateHover(400);
    EXPECT_EQ(RepaintCount, 1);
    UpdateHover(401);  // 760 columns over 867 samples: the next column is another sample
    EXPECT_EQ(RepaintCount, 2);
    ClearHover();
    EXPECT_EQ(HoverIndex, -1);
    EXPECT_EQ(RepaintCount, 3);
    ClearHover();
    EXPECT_EQ(RepaintCount, 3);
}

}  // namespace

namespace {

struct PlaceCase {
    const char* what;
    bool awaiting_b;  // one pick made before
    MapView view;
    PixelRect map;
    GeoPoint a;
    GeoPoint b;
    bool view_kept;
};

}  // namespace

// Both ends at once: the state of two picks, one repaint, and the view kept only when the
// whole new path's ends are in sight. At zoom 4 on a 760 x 292 panel the map shows about
// 58.5 degrees either side of the centre's longitude and 22.5 of its latitude.
TEST_F(TransectEditTest, PlacingBothEndsActsAsTwoPicks)
{
    const PixelRect map = {20, 114, 780, 406};
    const PlaceCase cases[] = {
        {"full map", false, {0.0, 0.0, 1.0}, map, {-18.0, 7.0}, {9.0, 4.0}, true},
        {"while B is awaited", true, {0.0, 0.0, 1.0}, map, {170.0, -80.0}, {-170.0, 89.0}, true},
        {"zoomed, both in sight", false, {-5.0, 5.0, 4.0}, map, {-50.0, 20.0}, {40.0, -10.0}, true},
        {"zoomed, B north of the panel", false, {0.0, 0.0, 4.0}, map, {0.0, 0.0}, {0.0, 30.0}, false},
        {"zoomed, A east of the panel", false, {0.0, 0.0, 4.0}, map, {60.0, 0.0}, {0.0, 0.0}, false},
        // Across the date line the path is in sight around the view's centre at 180.
        {"zoomed on the date line", false, {-180.0, 0.0, 4.0}, map, {170.0, 0.0}, {-170.0, 0.0}, true},
        {"no panel yet", false, {0.0, 0.0, 1.0}, {0, 0, 0, 0}, {1.0, 1.0}, {2.0, 2.0}, false},
    };
    for (const PlaceCase& c : cases) {
        SetUp();
        MapRect = c.map;
        View = c.view;
        UpdateHover(400);
        ASSERT_NE(HoverIndex, -1);
        if (c.awaiting_b)
            PickPoint({1.0, 1.0});
        RepaintCount = 0;
        MapDirty = false;

        PlaceTransect(c.a, c.b);
        EXPECT_EQ(HoverIndex, -1) << c.what;
        EXPECT_EQ(AwaitingB, 0) << c.what;
        EXPECT_EQ(PointA.lon, c.a.lon) << c.what;
        EXPECT_EQ(PointA.lat, c.a.lat) << c.what;
        EXPECT_EQ(PointB.lon, c.b.lon) << c.what;
        EXPECT_EQ(PointB.lat, c.b.lat) << c.what;
        ElevationProfile expected;
        SampleTransect(expected, c.a, c.b, Terrain);
        ASSERT_EQ(Profile.samples.size(), expected.samples.size()) << c.what;
        for (std::size_t i = 0; i < expected.samples.size(); ++i)
            ASSERT_EQ(Profile.samples[i].elevation_m, expected.samples[i].elevation_m) << c.what << " " << i;
        EXPECT_EQ(Profile.length_km, expected.length_km) << c.what;
        EXPECT_EQ(RepaintCount, 1) << c.what;
        if (c.view_kept) {
            EXPECT_EQ(View.centre_lon, c.view.centre_lon) << c.what;
            EXPECT_EQ(View.centre_lat, c.view.centre_lat) << c.what;
            EXPECT_EQ(View.zoom, c.view.zoom) << c.what;
            EXPECT_FALSE(MapDirty) << c.what;
        } else {
            EXPECT_EQ(View.centre_lon, 0.0) << c.what;
            EXPECT_EQ(View.centre_lat, 0.0) << c.what;
            EXPECT_EQ(View.zoom, 1.0) << c.what;
            EXPECT_TRUE(MapDirty) << c.what;
        }
    }
}

namespace {

// The keys' steps: PageDown/PageUp are +1/-1, Shift with them a tenth of the profile.
TEST(HoverStepTest, StepsStopAtTheEndsAndStartFromEitherEnd)
{
    const struct {
        std::int32_t current, n, step, expected;
    } cases[] = {
        {-1, 0, 1, -1},
        {-1, 0, -1, -1},
        {3, 0, 1, -1},  // empty profile: nothing hovered
        {-1, 867, 1, 0},
        {-1, 867, -1, 866},  // from no hover: the first, the last
        {-1, 867, 87, 0},
        {-1, 867, -87, 866},  // a long step from no hover alike
        {0, 867, 1, 1},
        {1, 867, -1, 0},
        {0, 867, -1, 0},
        {866, 867, 1, 866},
        {865, 867, 1, 866},
        {800, 867, 87, 866},
        {50, 867, -87, 0},
        {100, 867, 87, 187},
        {-1, 2, 1, 0},
        {0, 2, 1, 1},
        {1, 2, 1, 1},
        {1, 2, -1, 0},
        {-1, 2, -1, 1},
        {0, 5, 1, 1},
        {4, 5, -1, 3},
        {3, 5, 1, 4},
        {4, 5, 1, 4},
        {-1, 5761, 576, 0},
        {0, 5761, 576, 576},
        {5760, 5761, 576, 5760},
        {5000, 5761, 576, 5576},
        {5500, 5761, 576, 5760},
        {300, 5761, -576, 0},
        {0, 867, 2147483647, 866},
        {866, 867, -2147483647 - 1, 0},  // no overflow on the way
    };
    for (const auto& c : cases)
        EXPECT_EQ(SteppedHoverIndex(c.current, c.n, c.step), c.expected)
            << "from " << c.current << " of " << c.n << " by " << c.step;
}

TEST(HoverStepTest, TheLongStepIsATenthRoundedUp)
{
    const std::int32_t cases[][2] = {{0, 1}, {1, 1}, {2, 1}, {5, 1}, {11, 1}, {12, 2}, {21, 2}, {867, 87}, {5761, 576}};
    for (const auto& c : cases)
        EXPECT_EQ(HoverPageStep(c[0]), c[1]) << c[0] << " samples";
}

class HoverKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SampleTransect(Profile, PointA, PointB, Terrain);
        ProfileRect = {20, 449, 780, 544};
    }
};

TEST_F(HoverKeysTest, KeyStepsHoverAsThePointerDoesAndRepaintOnlyOnChange)
{
    ASSERT_EQ(Profile.samples.size(), 867u);
    StepHover(1);
    EXPECT_EQ(HoverIndex, 0);
    EXPECT_EQ(RepaintCount, 1);
    StepHover(-1);  // at the first sample already
    EXPECT_EQ(HoverIndex, 0);
    EXPECT_EQ(RepaintCount, 1);
    StepHover(-HoverPageStep(867));
    EXPECT_EQ(RepaintCount, 1);
    ClearHover();
    StepHover(-1);
    EXPECT_EQ(HoverIndex, 866);
    EXPECT_EQ(RepaintCount, 3);
    UpdateHover(ProfileRect.left);  // the pointer takes over
    EXPECT_EQ(HoverIndex, 0);

    PickPoint({0.0, 0.0});  // awaiting B: no samples, so the keys do nothing
    const int repaints = RepaintCount;
    StepHover(1);
    StepHover(-1);
    EXPECT_EQ(HoverIndex, -1);
    EXPECT_EQ(RepaintCount, repaints);
}

TEST_F(HoverKeysTest, EveryCompletedTransectIsCounted)
{
    PickPoint({0.0, 0.0});
    EXPECT_EQ(TransectsCompleted, 0u);
    PickPoint({1.0, 0.0});
    EXPECT_EQ(TransectsCompleted, 1u);
    PlaceTransect({1.0, 0.0}, {2.0, 0.0});
    PlaceTransect({1.0, 0.0}, {2.0, 0.0});  // the same transect again is still a new one
    EXPECT_EQ(TransectsCompleted, 3u);
}

}  // namespace
