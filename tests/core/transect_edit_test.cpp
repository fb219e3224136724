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

// The undo history: the shown transect's ends, the state of a completed transect, and the
// view as a paste places it.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SampleTransect(Profile, PointA, PointB, Terrain);
        ProfileRect = {20, 449, 780, 544};
        MapRect = {20, 114, 780, 406};
    }
    static void ExpectShown(GeoPoint a, GeoPoint b, const char* what)
    {
        EXPECT_EQ(AwaitingB, 0) << what;
        EXPECT_EQ(HoverIndex, -1) << what;
        EXPECT_EQ(PointA.lon, a.lon) << what;
        EXPECT_EQ(PointA.lat, a.lat) << what;
        EXPECT_EQ(PointB.lon, b.lon) << what;
        EXPECT_EQ(PointB.lat, b.lat) << what;
        ElevationProfile expected;
        SampleTransect(expected, a, b, Terrain);
        ASSERT_EQ(Profile.samples.size(), expected.samples.size()) << what;
        EXPECT_EQ(Profile.length_km, expected.length_km) << what;
        EXPECT_EQ(Profile.samples.back().elevation_m, expected.samples.back().elevation_m) << what;
    }
};

constexpr GeoPoint P1 = {10.0, 10.0};
constexpr GeoPoint P2 = {20.0, 10.0};
constexpr GeoPoint P3 = {-30.0, 5.0};

TEST_F(HistoryTest, UndoAndRedoStepThroughTheCompletedTransects)
{
    EXPECT_FALSE(UndoTransect());  // the start transect only
    EXPECT_FALSE(RedoTransect());
    PickPoint(P1);
    PickPoint(P2);          // a completed pick of B
    PlaceTransect(P3, P1);  // a paste
    PickPoint(P2);
    PickPoint(P2);  // a double-click: a zero-length profile
    ExpectShown(P2, P2, "after the double-click");
    const std::uint32_t completed = TransectsCompleted;

    UpdateHover(400);
    RepaintCount = 0;
    ASSERT_TRUE(UndoTransect());
    ExpectShown(P3, P1, "one undo: the paste");
    EXPECT_EQ(TransectsCompleted, completed + 1);  // told as a new transect
    EXPECT_EQ(RepaintCount, 1);
    ASSERT_TRUE(UndoTransect());
    ExpectShown(P1, P2, "two undos: the picks");
    ASSERT_TRUE(UndoTransect());
    ExpectShown(DEFAULT_POINT_A, DEFAULT_POINT_B, "three undos: the start");
    EXPECT_FALSE(UndoTransect());
    ExpectShown(DEFAULT_POINT_A, DEFAULT_POINT_B, "nothing more to undo");

    ASSERT_TRUE(RedoTransect());
    ExpectShown(P1, P2, "a redo");
    ASSERT_TRUE(RedoTransect());
    ASSERT_TRUE(RedoTransect());
    ExpectShown(P2, P2, "every redo");
    EXPECT_FALSE(RedoTransect());

    // A new change after an undo drops the redo part; the same transect again is no change.
    ASSERT_TRUE(UndoTransect());
    PlaceTransect(P1, P3);
    EXPECT_FALSE(RedoTransect());
    const std::size_t entries = TransectHistory.size();
    PlaceTransect(P1, P3);
    EXPECT_EQ(TransectHistory.size(), entries);
    ASSERT_TRUE(UndoTransect());
    ExpectShown(P3, P1, "an undo after the new change");
}

// Escape's way back and Ctrl+Z while B is awaited: the transect from before the first pick,
// the redo part kept, since a first pick changes no transect.
TEST_F(HistoryTest, AHalfPlacedAIsTakenBack)
{
    EXPECT_FALSE(CancelPick());
    PlaceTransect(P1, P2);
    ASSERT_TRUE(UndoTransect());
    View = {-5.0, 5.0, 4.0};
    PickPoint(P3);
    RepaintCount = 0;
    ASSERT_TRUE(CancelPick());
    ExpectShown(DEFAULT_POINT_A, DEFAULT_POINT_B, "Escape after the first pick");
    EXPECT_EQ(RepaintCount, 1);
    EXPECT_EQ(View.zoom, 4.0);  // a cancel leaves the view alone
    EXPECT_FALSE(CancelPick());

    PickPoint(P3);
    ASSERT_TRUE(UndoTransect());
    ExpectShown(DEFAULT_POINT_A, DEFAULT_POINT_B, "Ctrl+Z after the first pick");
    PickPoint(P3);
    ASSERT_TRUE(RedoTransect());
    ExpectShown(P1, P2, "Ctrl+Y after the first pick");
    PickPoint(P3);
    EXPECT_FALSE(RedoTransect());
    EXPECT_EQ(AwaitingB, 1);  // nothing to redo: the first pick stays
}

// An undo or redo keeps the view where both ends are in sight, else shows the full map.
TEST_F(HistoryTest, UndoPlacesTheViewAsAPasteDoes)
{
    PlaceTransect({0.0, 0.0}, {0.0, 30.0});
    View = {0.0, 0.0, 4.0};  // shows about 58 degrees either side and 22 up and down
    MapDirty = false;
    ASSERT_TRUE(UndoTransect());  // the start transect: in sight
    EXPECT_EQ(View.zoom, 4.0);
    EXPECT_FALSE(MapDirty);
    ASSERT_TRUE(RedoTransect());  // B at 30 N: out of sight
    EXPECT_EQ(View.zoom, 1.0);
    EXPECT_EQ(View.centre_lon, 0.0);
    EXPECT_TRUE(MapDirty);
}

// At most TRANSECT_HISTORY_LIMIT transects, the oldest going first.
TEST_F(HistoryTest, HoldsTheLastHundredTransects)
{
    for (int i = 1; i <= 150; ++i)
        PlaceTransect({static_cast<double>(i) * 0.5, 0.0}, {0.0, 0.0});
    EXPECT_EQ(TransectHistory.size(), TRANSECT_HISTORY_LIMIT);
    int undos = 0;
    while (UndoTransect())
        ++undos;
    EXPECT_EQ(undos, 99);
    ExpectShown({51 * 0.5, 0.0}, {0.0, 0.0}, "the oldest kept");
}

}  // namespace
