/*
 * Checks the elevation chart's pixel geometry without drawing: the outline's vertices, the hover
 * marks and the column runs of unlit samples. The chart tests fill shared state such as Profile,
 * ProfileRect and HoverIndex, then call ChartVertices, whose result is the input of
 * ChartHoverMarks and ChartUnlitRuns. UnlitRuns and HalfwayColumn work on their arguments, so
 * their tests need no fixture. Rectangles and runs are half-open: a right edge of 780 puts the
 * last sample in column 779.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/chart_geometry.h"
#include "tests/support/test_terrain.h"

namespace {

// The chart panel of an 800 x 582 client area at 96 DPI: 95 pixels tall, 79 drawable.
constexpr PixelRect EXAMPLE_CHART = {20, 449, 780, 544};

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ProfileRect = EXAMPLE_CHART;
    }
};

void SetElevations(std::initializer_list<double> elevations, double min_m, double max_m)
{
    Profile.samples.clear();
    for (double e : elevations)
        Profile.samples.push_back({0.0, 0.0, e});
    Profile.min_m = min_m;
    Profile.max_m = max_m;
}

// A point that GoogleTest can compare and print. The stream operator is in the same namespace,
// where argument-dependent lookup finds it, so a failure shows coordinates.
struct Vertex {
    std::int32_t x, y;
    bool operator==(const Vertex&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Vertex& v)
{
    return os << "(" << v.x << ", " << v.y << ")";
}

std::vector<Vertex> Vertices(std::size_t* capacity = nullptr)
{
    const std::vector<PixelPoint> points = ChartVertices();
    // The capacity is read from the returned vector itself; the copy made below grows in its own
    // way.
    if (capacity != nullptr)
        *capacity = points.capacity();
    std::vector<Vertex> out;
    for (const PixelPoint& p : points)
        out.push_back({p.x, p.y});
    return out;
}

struct ChartCase {
    const char* what;
    std::vector<double> elevations;
    double min_m, max_m;
    std::vector<Vertex> expected;  // samples, then the two closing corners
};

// A height is 536 - trunc(79 * (elevation - min) / range), and the middle of three samples is at
// 20 + trunc(759 / 2) = 399. A range below 1 m counts as 1 m, which avoids a division by zero on a
// flat profile and keeps tiny differences small: 100.5 in a range of 0.5 m rises trunc(39.5) = 39
// pixels, to 497. The closing corners are in row 543, the last one inside the rectangle.
TEST_F(ChartTest, VertexLists)
{
    // clang-format off
    const ChartCase cases[] = {
        {"three samples", {-200.0, 1000.0, 300.0}, -200.0, 1000.0,
         // (79 * 500 / 1200) = 32.9 truncated
         {{20, 536}, {399, 457}, {779, 504}, {779, 543}, {20, 543}}},
        {"two samples: a quadrilateral", {10.0, 20.0}, 10.0, 20.0, {{20, 536}, {779, 457}, {779, 543}, {20, 543}}},
        {"flat profile: range 1, a band 8 pixels above the bottom", {5.0, 5.0, 5.0}, 5.0, 5.0,
         {{20, 536}, {399, 536}, {779, 536}, {779, 543}, {20, 543}}},
        {"0.5 m range: half the drawable height", {100.0, 100.5, 100.25}, 100.0, 100.5,
         {{20, 536}, {399, 497}, {779, 517}, {779, 543}, {20, 543}}},
    };
    // clang-format on
    for (const ChartCase& c : cases) {
        // A vector does not convert to an initializer_list, so the empty list clears the samples
        // and sets the bounds, and the loop then appends the case's own values.
        SetElevations({}, c.min_m, c.max_m);
        for (double e : c.elevations)
            Profile.samples.push_back({0.0, 0.0, e});
        std::size_t capacity = 0;
        EXPECT_EQ(Vertices(&capacity), c.expected) << c.what;
        // An exact capacity means the list is sized once for the samples and the two corners,
        // without regrowth.
        EXPECT_EQ(capacity, c.elevations.size() + 2) << c.what;
    }
}

TEST_F(ChartTest, MoreSamplesThanColumns)
{
    // 2000 samples share 760 columns: samples 0, 1 and 2 all fall in column 20, as 759 * 2 / 1999
    // is below 1. They still get a vertex each, because the hover looks vertices up by sample
    // index.
    const std::size_t n = 2000;
    Profile.samples.assign(n, {0.0, 0.0, 0.0});
    for (std::size_t i = 0; i < n; ++i)
        Profile.samples[i].elevation_m = static_cast<double>(i % 7);
    Profile.min_m = 0.0;
    Profile.max_m = 6.0;
    std::size_t capacity = 0;
    const std::vector<Vertex> v = Vertices(&capacity);
    ASSERT_EQ(v.size(), n + 2);
    EXPECT_EQ(capacity, n + 2);
    int shared = 0;
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(v[i].x, static_cast<std::int32_t>(20 + 759 * i / (n - 1))) << i;
        EXPECT_EQ(v[i].y, 536 - static_cast<std::int32_t>(79.0 * static_cast<double>(i % 7) / 6.0)) << i;
        if (i > 0 && v[i].x == v[i - 1].x)
            ++shared;
    }
    // This checks the input: without shared columns the test would not reach the case it is for.
    EXPECT_GT(shared, 0);
    EXPECT_EQ(v[0].x, 20);
    EXPECT_EQ(v[n - 1].x, 779);
    EXPECT_EQ(v[n], (Vertex{779, 543}));
    EXPECT_EQ(v[n + 1], (Vertex{20, 543}));
}

TEST_F(ChartTest, EmptyProfileHasNoAreaAndNoHover)
{
    // The index points at a sample that does not exist, so the marks must be hidden and no vertex
    // looked up.
    HoverIndex = 3;
    const std::vector<PixelPoint> vertices = ChartVertices();
    EXPECT_TRUE(vertices.empty());
    EXPECT_FALSE(ChartHoverMarks(vertices).shown);
}

TEST_F(ChartTest, HoverMarksAtBothEnds)
{
    SetElevations({-200.0, 1000.0, 300.0}, -200.0, 1000.0);
    // The square reaches 3 pixels to either side of the vertex; its right and bottom edges are
    // exclusive, hence the + 4. It is not clipped to the chart: at the first sample its left edge
    // is 17, outside the panel's 20.
    const struct {
        std::int32_t index;
        bool shown;
        std::int32_t x, y;  // the hovered vertex
    } cases[] = {{-1, false, 0, 0}, {0, true, 20, 536}, {1, true, 399, 457}, {2, true, 779, 504}};
    for (const auto& c : cases) {
        HoverIndex = c.index;
        const ChartHover h = ChartHoverMarks(ChartVertices());
        EXPECT_EQ(h.shown, c.shown) << c.index;
        if (!c.shown)
            continue;
        EXPECT_EQ(h.line_from.x, c.x);
        EXPECT_EQ(h.line_from.y, 449);
        EXPECT_EQ(h.line_to.x, c.x);
        EXPECT_EQ(h.line_to.y, 544);
        EXPECT_EQ(h.square.left, c.x - 3) << c.index;
        EXPECT_EQ(h.square.top, c.y - 3);
        EXPECT_EQ(h.square.right, c.x + 4);
        EXPECT_EQ(h.square.bottom, c.y + 4);
    }
}

TEST_F(ChartTest, At144Dpi)
{
    Dpi = 144;
    // The baseline is 816 - 12 = 804, and the highest sample is 118 pixels above it, at 686. The
    // square's reach of 3 * 1.5 = 4.5 pixels becomes 5.
    ProfileRect = {30, 674, 1170, 816};  // 142 pixels tall: 118 drawable, margins 24 and 12
    SetElevations({0.0, 50.0, 100.0}, 0.0, 100.0);
    HoverIndex = 2;
    const std::vector<Vertex> expected = {{30, 804}, {599, 745}, {1169, 686}, {1169, 815}, {30, 815}};
    EXPECT_EQ(Vertices(), expected);
    const ChartHover h = ChartHoverMarks(ChartVertices());
    EXPECT_EQ(h.square.left, 1169 - 5);
    EXPECT_EQ(h.square.right, 1169 + 6);
}

// In an expected run, left and right are half-open columns, while first and last are inclusive
// sample indices. They name the stretch of outline that spans the run, so they can take in lit
// neighbours.
struct RunCase {
    const char* what;
    std::vector<std::int32_t> x;
    const char* light;  // per sample: L lit, S shadow, N night
    std::int32_t left, right, margin;
    std::vector<UnlitRun> expected;
};

// Any letter other than L and S counts as night. The Sun's elevation stays 0.0, since these tests
// turn on the light value alone.
std::vector<SampleSun> LightOf(const char* letters)
{
    std::vector<SampleSun> light;
    for (const char* c = letters; *c != '\0'; ++c)
        light.push_back({0.0, *c == 'L' ? SampleLight::Lit : *c == 'S' ? SampleLight::Shadow : SampleLight::Night});
    return light;
}

TEST(UnlitRuns, EachSampleCoversTheColumnsHalfwayToItsNeighbours)
{
    // For columns 15 to 35 a margin of 2 needs outline from 13 to 37, so the samples at 10 and 40,
    // indices 1 and 4, bound it; a margin of 12 needs 3 to 47 and takes indices 0 and 5. Where
    // samples share columns, the unlit sample 4 covers nothing and so makes no run.
    const RunCase cases[] = {
        {"all lit", {20, 399, 779}, "LLL", 20, 780, 0, {}},
        {"all unlit, to both edges", {20, 399, 779}, "NSN", 20, 780, 0, {{20, 780, 0, 2}}},
        // Halfway from 20 to 399 is 209.5, so 210 is the middle sample's first column;
        // halfway from 399 to 779 is column 589 itself, which goes to the later sample.
        {"the middle one", {20, 399, 779}, "LSL", 20, 780, 0, {{210, 589, 0, 2}}},
        {"the first from the left edge", {20, 399, 779}, "NLL", 20, 780, 0, {{20, 210, 0, 1}}},
        {"the last up to the right edge", {20, 399, 779}, "LLS", 20, 780, 0, {{589, 780, 1, 2}}},
        {"shadow and night make one run", {0, 10, 20, 30, 40}, "LSNSL", 0, 41, 0, {{5, 35, 0, 4}}},
        {"two runs", {0, 10, 20, 30, 40}, "NLLLS", 0, 41, 0, {{0, 5, 0, 1}, {35, 41, 3, 4}}},
        // Samples that share a column: the last of them covers it, the others nothing.
        {"more samples than columns", {0, 0, 1, 1, 2, 2}, "LNLLNL", 0, 3, 0, {{0, 1, 0, 2}}},
        {"two runs that meet across a lit sample covering nothing", {0, 4, 4, 4, 8}, "LNLNL", 0, 9, 0, {{2, 6, 0, 4}}},
        // The outline's stretch reaches past the columns by more than the margin.
        {"with a margin", {0, 10, 20, 30, 40, 50}, "LLNNLL", 0, 51, 2, {{15, 35, 1, 4}}},
        {"a margin wider than a step", {0, 10, 20, 30, 40, 50}, "LLNNLL", 0, 51, 12, {{15, 35, 0, 5}}},
        {"a single sample", {5}, "S", 5, 6, 1, {{5, 6, 0, 0}}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<UnlitRun> runs = UnlitRuns(
            c.x.size(), [&](std::size_t i) { return c.x[i]; }, LightOf(c.light), c.left, c.right, c.margin);
        // A wrong count ends the test here, before the loop could index past the expected runs.
        ASSERT_EQ(runs.size(), c.expected.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].left, c.expected[i].left) << "run " << i;
            EXPECT_EQ(runs[i].right, c.expected[i].right) << "run " << i;
            EXPECT_EQ(runs[i].first, c.expected[i].first) << "run " << i;
            EXPECT_EQ(runs[i].last, c.expected[i].last) << "run " << i;
        }
    }
    // Without an entry per sample there is nothing to paint.
    EXPECT_TRUE(UnlitRuns(
                    3, [](std::size_t i) { return static_cast<std::int32_t>(i); }, LightOf("NN"), 0, 3, 0)
                    .empty());
}

TEST(UnlitRuns, HalfwayColumnRoundsHalvesUp)
{
    // The result is floor((previous + x + 1) / 2). The pair -2, -2 gives floor(-1.5) = -2, where
    // plain integer division would truncate to -1.
    const struct {
        std::int32_t previous, x, expected;
    } cases[] = {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {5, 5, 5}, {-3, 0, -1}, {-4, -1, -2}, {-2, -2, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(HalfwayColumn(c.previous, c.x), c.expected) << c.previous << ", " << c.x;
}

TEST_F(ChartTest, UnlitRunsOnlyWhileLightIsOn)
{
    SetElevations({0, 100, 50}, 0, 100);
    ProfileSun = LightOf("LNL");
    // The night entry is already in place, so the empty result is due to this switch alone.
    LightOn = false;
    EXPECT_TRUE(ChartUnlitRuns(ChartVertices()).empty());
    LightOn = true;
    const std::vector<UnlitRun> runs = ChartUnlitRuns(ChartVertices());
    // Shared state is put back before the ASSERT, which leaves the test at once if it fails.
    LightOn = false;
    ProfileSun.clear();
    ASSERT_EQ(runs.size(), 1u);
    // Vertices at 20, 399 and 779; the pen's margin takes in both neighbours.
    EXPECT_EQ(runs[0].left, 210);
    EXPECT_EQ(runs[0].right, 589);
    EXPECT_EQ(runs[0].first, 0u);
    EXPECT_EQ(runs[0].last, 2u);
}

}  // namespace
