/*
 * Checks the pixel geometry of the map overlay: point markers, centre cross, hover square, sun
 * mark and the transect's path. The functions under test take their panel, scale and samples from
 * shared globals, so a test first sets MapRect, Dpi, View or Profile and then compares the
 * returned integers. Nothing is drawn. The fixture puts the globals back before each test, because
 * the tests leave their changes behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/overlay_geometry.h"
#include "pixel_compare.h"
#include "tests/support/test_terrain.h"

namespace {

// Right and bottom are exclusive: 760 x 292 pixels, with the centre at (400, 260).
constexpr PixelRect EXAMPLE_MAP = {20, 114, 780, 406};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        MapRect = EXAMPLE_MAP;
    }
};

struct PathStep {
    bool line;  // false: a move
    std::int32_t x, y;
    bool operator==(const PathStep&) const = default;
};

// Lets GoogleTest print steps in a failed vector comparison; it is found because it shares
// PathStep's namespace.
std::ostream& operator<<(std::ostream& os, const PathStep& s)
{
    return os << (s.line ? "line to (" : "move to (") << s.x << ", " << s.y << ")";
}

// Both callbacks append to one list, so the order of moves and lines is compared too.
std::vector<PathStep> TracedPath()
{
    std::vector<PathStep> steps;
    TraceMapPath(
        [&](PixelPoint p) {
            steps.push_back({false, p.x, p.y});
        },
        [&](PixelPoint p) {
            steps.push_back({true, p.x, p.y});
        });
    return steps;
}

void SetSamples(std::initializer_list<GeoPoint> points)
{
    Profile.samples.clear();
    for (const GeoPoint& g : points)
        Profile.samples.push_back({g.lon, g.lat, 0.0});
}

TEST_F(OverlayTest, MarkersAndCrossOfTheWorkedExample)
{
    const MarkerPlace a = MarkerAt({-18.0, 7.0});
    EXPECT_TRUE(a.drawn);
    // 292 / 180 is 1.622 pixels per degree, so A falls on (370.8, 248.6), rounded to (371, 249). A
    // radius of 9 gives 371 - 9 = 362 and, exclusive, 371 + 9 + 1 = 381.
    EXPECT_EQ(a.box, (PixelRect{362, 240, 381, 259}));
    const MarkerPlace b = MarkerAt({9.0, 4.0});
    EXPECT_TRUE(b.drawn);
    EXPECT_EQ(b.box, (PixelRect{406, 245, 425, 264}));

    const CrossArms cross = CentreCross();
    EXPECT_EQ(cross.horizontal_from.x, 394);
    EXPECT_EQ(cross.horizontal_from.y, 260);
    EXPECT_EQ(cross.horizontal_to.x, 407);
    EXPECT_EQ(cross.horizontal_to.y, 260);
    EXPECT_EQ(cross.vertical_from.x, 400);
    EXPECT_EQ(cross.vertical_from.y, 254);
    EXPECT_EQ(cross.vertical_to.x, 400);
    EXPECT_EQ(cross.vertical_to.y, 267);

    EXPECT_EQ(HoverSquare({371, 249}), (PixelRect{368, 246, 375, 253}));
}

TEST_F(OverlayTest, SizesAt144Dpi)
{
    Dpi = 144;
    const CrossArms cross = CentreCross();  // centre (400, 260)
    EXPECT_EQ(cross.horizontal_from.x, 391);
    EXPECT_EQ(cross.horizontal_to.x, 411);
    EXPECT_EQ(cross.vertical_from.y, 251);
    EXPECT_EQ(cross.vertical_to.y, 271);
    const MarkerPlace a = MarkerAt({-18.0, 7.0});
    EXPECT_EQ(a.box, (PixelRect{357, 235, 386, 264}));  // radius 14, 29 pixels
    // The half width of 3 becomes 4.5 at 144 DPI and rounds up to 5: 366 to 376, with 377
    // exclusive.
    EXPECT_EQ(HoverSquare({371, 249}), (PixelRect{366, 244, 377, 255}));
}

TEST_F(OverlayTest, MarkerOnlyWhenItsPixelIsInsideThePanel)
{
    View.zoom = 2.0;  // the globe reaches past every edge of the panel
    // Dividing a pixel offset by this gives degrees: 380 / p lands on 400 + 380 = 780, the first
    // column outside.
    const double p = PixelsPerDegree();
    const struct {
        GeoPoint point;
        bool drawn;
        const char* what;
    } cases[] = {
        {{380.0 / p, 0.0}, false, "pixel on the right edge (x = 780)"},
        {{379.0 / p, 0.0}, true, "pixel in the last column"},
        {{0.0, -146.0 / p}, false, "pixel on the bottom edge (y = 406)"},
        {{0.0, -145.0 / p}, true, "pixel in the last row"},
        {{-380.0 / p, 0.0}, true, "pixel on the left edge (x = 20)"},
        {{0.0, 146.0 / p}, true, "pixel on the top edge (y = 114)"},
    };
    for (const auto& c : cases) {
        const MarkerPlace m = MarkerAt(c.point);
        // Adding the radius of 9 gives back the centre pixel, for the failure message only.
        EXPECT_EQ(m.drawn, c.drawn) << c.what << ": pixel (" << m.box.left + 9 << ", " << m.box.top + 9 << ")";
    }
}

TEST_F(OverlayTest, SunMarkAroundTheSubsolarPixel)
{
    const struct {
        int dpi;
        double zoom;
        GeoPoint subsolar;
        bool drawn;
        PixelRect box;
        const char* what;
    } cases[] = {
        {96, 1, {0.0, 0.0}, true, {394, 254, 407, 267}, "at the view's centre (400, 260), radius 6"},
        {96, 1, {-18.0, 7.0}, true, {365, 243, 378, 256}, "at A's pixel (371, 249)"},
        {144, 1, {0.0, 0.0}, true, {391, 251, 410, 270}, "radius 9 at 144 DPI"},
        {96, 2, {120.0, 1.5}, false, {0, 0, 0, 0}, "off the panel"},
        {96, 1, {180.0, 0.0}, true, {394 - 292, 254, 407 - 292, 267}, "on the globe's western edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dpi = c.dpi;
        View.zoom = c.zoom;
        const MarkerPlace m = SunMarkAt(c.subsolar);
        EXPECT_EQ(m.drawn, c.drawn);
        // The box of an undrawn mark is not checked; the zeros in that row only fill the field.
        if (c.drawn) {
            EXPECT_EQ(m.box, c.box);
        }
    }
    // Where a marker would not be drawn, neither is the sun mark.
    View.zoom = 2.0;
    // Read after the zoom is set, as the scale depends on it. The last row left Dpi at 96.
    const double p = PixelsPerDegree();
    EXPECT_FALSE(SunMarkAt({380.0 / p, 0.0}).drawn);
    EXPECT_TRUE(SunMarkAt({379.0 / p, 0.0}).drawn);
}

TEST_F(OverlayTest, PathBreaksAcrossTheFarMeridian)
{
    // 180 x PixelsPerDegree = 292 here.
    SetSamples({{179.8, 0.0}, {179.9, 0.0}, {-179.9, 0.0}, {-179.8, 0.0}});
    // The step from column 692 to 108 spans 584 pixels, more than half the globe's 292, so a move
    // replaces the line.
    const std::vector<PathStep> expected = {{false, 692, 260}, {true, 692, 260}, {false, 108, 260}, {true, 108, 260}};
    // 179.8 and 179.9 round to the same pixel column (691.68 and 691.84).
    EXPECT_EQ(TracedPath(), expected);

    // Centred on the far meridian, the same transect is one piece.
    View.centre_lon = -180.0;
    // The samples now lie within 0.2 degrees of the centre, about 0.3 pixels, so all four round to
    // column 400.
    const std::vector<PathStep> joined = {{false, 400, 260}, {true, 400, 260}, {true, 400, 260}, {true, 400, 260}};
    EXPECT_EQ(TracedPath(), joined);
}

TEST_F(OverlayTest, AJumpOfExactlyHalfTheGlobeStillJoins)
{
    MapRect = {20, 114, 740, 474};  // 2 pixels per degree: half the globe is exactly 360 pixels
    // Compared exactly on purpose: with any rounding error here, the jumps of 360 and 361 below
    // would no longer sit on either side of the limit.
    ASSERT_EQ(180.0 * PixelsPerDegree(), 360.0);
    SetSamples({{-90.0, 0.0}, {90.0, 0.0}, {-90.5, 0.0}, {-90.0, 10.0}});
    const std::vector<PathStep> expected = {
        {false, 200, 294},  // 380 - 180
        {true, 560, 294},   // a jump of 360: joined
        {false, 199, 294},  // a jump of 361: left out
        {true, 200, 274},   // the path goes on from there
    };
    EXPECT_EQ(TracedPath(), expected);
    EXPECT_TRUE(PathJoins(560, 200));
    EXPECT_FALSE(PathJoins(200, 561));
}

TEST_F(OverlayTest, EmptyProfileHasNoPath)
{
    EXPECT_TRUE(TracedPath().empty());
    SetSamples({{1.0, 1.0}, {1.0, 1.0}});  // A equal to B
    // Equal end points still give a move and a line, here of no length.
    const std::vector<PathStep> expected = {{false, 402, 258}, {true, 402, 258}};
    EXPECT_EQ(TracedPath(), expected);
}

}  // namespace
