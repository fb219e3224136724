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
