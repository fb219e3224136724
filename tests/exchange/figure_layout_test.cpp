#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "exchange/figure_layout.h"
#include "terrain/window_state.h"
#include "tests/render/utf16.h"
#include "tests/support/gazetteer_fixture.h"

namespace {

struct AxisCase {
    const char* name;
    double length_km;
    double min_m;
    double max_m;
    // Expected distance step and last tick, then elevation step and its first and last tick.
    int d_mantissa, d_exponent;
    std::int64_t d_last;
    int e_mantissa, e_exponent;
    std::int64_t e_first, e_last;
};

const AxisCase AXIS_CASES[] = {
    {"flat", 100.0, -2000.0, -2000.0, 1, 1, 10, 2, -1, -10003, -9997},
    {"zero length", 0.0, 500.0, 500.0, 1, -1, 10, 2, -1, 2497, 2503},
    {"one metre", 30.0, 0.0, 1.0, 5, 0, 6, 2, -1, -1, 6},
    {"whole grid", 5458.0, -8967.0, 10714.0, 5, 2, 10, 5, 3, -2, 3},
    {"under a kilometre", 0.35, -1500.0, -1480.0, 5, -2, 7, 5, 0, -301, -295},
    {"antipodal", 5458.4, -5000.0, 4000.0, 5, 2, 10, 2, 3, -3, 3},
    {"start transect", 819.857, -1179.4, 672.4, 1, 2, 8, 5, 2, -3, 2},
    {"length on a tick", 800.0, 0.0, 100.0, 1, 2, 8, 2, 1, -1, 6},
};

double Step(int mantissa, int exponent)
{
    return mantissa * std::pow(10.0, exponent);
}

// What every axis must be, whatever its range: a step of 1, 2 or 5 x 10^k, 4 to 10
// intervals, the smallest such step, and ticks that cover the range.
void CheckAxisRules(const FigureAxis& a, bool distance, double low, double high, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_TRUE(a.mantissa == 1 || a.mantissa == 2 || a.mantissa == 5);
    const std::int64_t intervals = a.last_tick - a.first_tick;
    EXPECT_GE(intervals, 4);
    EXPECT_LE(intervals, 10);
    const double step = Step(a.mantissa, a.exponent);
    for (std::int64_t k = a.first_tick; k < a.last_tick; ++k)
        EXPECT_NEAR(TickValue(a, k + 1) - TickValue(a, k), step, step * 1e-9);
    // The next smaller step would give more than 10 intervals.
    const int smaller_m = a.mantissa == 1 ? 5 : a.mantissa == 2 ? 1 : 2;
    const double smaller = Step(smaller_m, a.mantissa == 1 ? a.exponent - 1 : a.exponent);
    if (distance) {
        EXPECT_EQ(a.first_tick, 0);
        EXPECT_EQ(a.low, 0.0);
        EXPECT_LE(TickValue(a, a.last_tick), a.high * (1 + 1e-9));
        EXPECT_GT(TickValue(a, a.last_tick) + step, a.high);
        EXPECT_GT(std::floor(a.high / smaller + 1e-4), 10.0);
    } else {
        EXPECT_EQ(a.low, TickValue(a, a.first_tick));
        EXPECT_EQ(a.high, TickValue(a, a.last_tick));
        EXPECT_LT(a.low, low);
        EXPECT_GT(a.high, high);
        EXPECT_GT(std::ceil(a.high / smaller - 1e-4) - std::floor(a.low / smaller + 1e-4), 10.0);
    }
    EXPECT_EQ(a.decimals, a.exponent < 0 ? -a.exponent : 0);
}

TEST(FigureAxes, AwkwardRanges)
{
    for (const AxisCase& c : AXIS_CASES) {
        SCOPED_TRACE(c.name);
        const FigureAxis d = DistanceAxis(c.length_km);
        EXPECT_EQ(d.mantissa, c.d_mantissa);
        EXPECT_EQ(d.exponent, c.d_exponent);
        EXPECT_EQ(d.last_tick, c.d_last);
        EXPECT_EQ(d.high, c.length_km > 0 ? c.length_km : 1.0);
        CheckAxisRules(d, true, 0.0, c.length_km, "distance");
        const FigureAxis e = ElevationAxis(c.min_m, c.max_m);
        EXPECT_EQ(e.mantissa, c.e_mantissa);
        EXPECT_EQ(e.exponent, c.e_exponent);
        EXPECT_EQ(e.first_tick, c.e_first);
        EXPECT_EQ(e.last_tick, c.e_last);
        CheckAxisRules(e, false, c.min_m, c.max_m, "elevation");
    }
}

// Lengths and ranges over every scale the Moon has, in small ratios, so that each step
// and every boundary between two steps is met.
TEST(FigureAxes, RulesHoldOverEveryScale)
{
    for (double v = 0.004; v < 11000.0; v *= 1.037) {
        CheckAxisRules(DistanceAxis(v), true, 0.0, v, "distance");
        CheckAxisRules(ElevationAxis(-3000.0, -3000.0 + v), false, -3000.0, -3000.0 + v, "elevation from -3000");
        CheckAxisRules(ElevationAxis(-v / 3, v), false, -v / 3, v, "elevation about 0");
    }
}

struct LabelCase {
    int mantissa, exponent;
    std::int64_t k;
    const char16_t* label;
};

TEST(FigureAxes, LabelsHaveTheStepsDecimalsAndATrueMinus)
{
    const LabelCase cases[] = {
        {2, -1, -10003, u"\u22122000.6"},
        {2, -1, 0, u"0.0"},
        {2, -1, -1, u"\u22120.2"},
        {5, 3, -2, u"\u221210000"},
        {5, 3, 3, u"15000"},
        {5, -2, 7, u"0.35"},
        {5, -2, 0, u"0.00"},
        {1, -1, 10, u"1.0"},
        {1, 2, 8, u"800"},
        {1, 0, -7, u"\u22127"},
        {5, -3, 1, u"0.005"},
        {2, -2, 3, u"0.06"},
    };
    for (const LabelCase& c : cases) {
        FigureAxis a{};
        a.mantissa = c.mantissa;
        a.exponent = c.exponent;
        a.decimals = c.exponent < 0 ? -c.exponent : 0;
        EXPECT_EQ(Utf16(TickLabel(a, c.k).c_str()), std::u16string(c.label))
            << c.mantissa << "e" << c.exponent << " x " << c.k;
    }
}

ElevationProfile Profile(std::vector<ProfileSample> samples, double length_km, double min_m, double max_m)
{
    ElevationProfile p;
    p.samples = std::move(samples);
    p.length_km = length_km;
    p.min_m = min_m;
    p.max_m = max_m;
    return p;
}

TEST(FigureTitle, NamesBothEndsTheLengthAndTheRange)
{
    const struct {
        ElevationProfile profile;
        const char16_t* title;
    } cases[] = {
        {Profile({{-18, 7, 0}, {9, 4, 0}}, 819.857, -1179.4, 672.4),
         u"A 7.000\u00b0 N 18.000\u00b0 W \u2013 B 4.000\u00b0 N 9.000\u00b0 E \u00b7 819.9 km \u00b7 \u22121179 "
         u"\u2026 +672 m"},
        // South and east, a value that rounds to zero keeps the positive letter, the pole.
        {Profile({{-0.0004, -0.0004, 0}, {179.5, -90, 0}}, 10007.5, -0.4, 0.4),
         u"A 0.000\u00b0 N 0.000\u00b0 E \u2013 B 90.000\u00b0 S 179.500\u00b0 E \u00b7 10007.5 km \u00b7 \u22120 "
         u"\u2026 +0 m"},
        {Profile({{-180, 12.3456, 0}, {-180, 12.3456, 0}}, 0.0, 10714, 10714),
         u"A 12.346\u00b0 N 180.000\u00b0 W \u2013 B 12.346\u00b0 N 180.000\u00b0 W \u00b7 0.0 km \u00b7 +10714 \u2026 "
         u"+10714 m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(FigureTitle(c.profile).c_str()), std::u16string(c.title));
}

class FigureAtDpi : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { Dpi = GetParam(); }
    void TearDown() override { Dpi = 96; }
};

// The transform puts both axes' ends on the frame, each vertex within half a unit of its
// sample, the closing corners on the bottom edge; the ticks sit where their values do.
TEST_P(FigureAtDpi, VerticesAndTicksFollowTheAxes)
{
    std::vector<ProfileSample> samples;
    for (int i = 0; i <= 100; ++i)
        samples.push_back({static_cast<double>(i) * 0.01, 0.0, 300.0 * std::sin(i * 0.2) - 50.0 + 0.5 * i});
    double lo = 1e9, hi = -1e9;
    for (const ProfileSample& s : samples) {
        lo = std::min(lo, s.elevation_m);
        hi = std::max(hi, s.elevation_m);
    }
    const ElevationProfile p = Profile(samples, 30.3, lo, hi);
    const FigureLayout f = ComputeFigureLayout(p);
    EXPECT_EQ(f.width, ScaleToDpi(1200));
    EXPECT_EQ(f.height, ScaleToDpi(600));
    EXPECT_EQ(FigureX(f, 0.0), f.plot.left);
    EXPECT_EQ(FigureX(f, 30.3), f.plot.right);
    EXPECT_EQ(FigureY(f, f.elevation.low), f.plot.bottom);
    EXPECT_EQ(FigureY(f, f.elevation.high), f.plot.top);

    const std::vector<PixelPoint> v = FigureVertices(f, p);
    ASSERT_EQ(v.size(), samples.size() + 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double d = 30.3 * static_cast<double>(i) / 100.0;
        EXPECT_LE(std::fabs(v[i].x - FigureX(f, d)), 0.5) << i;
        EXPECT_LE(std::fabs(v[i].y - FigureY(f, samples[i].elevation_m)), 0.5) << i;
        EXPECT_GT(v[i].y, f.plot.top);
        EXPECT_LT(v[i].y, f.plot.bottom);
    }
    EXPECT_EQ(v.front().x, f.plot.left);
    EXPECT_EQ(v[samples.size() - 1].x, f.plot.right);
    EXPECT_EQ(v[samples.size()].x, f.plot.right);
    EXPECT_EQ(v[samples.size()].y, f.plot.bottom);
    EXPECT_EQ(v[samples.size() + 1].x, f.plot.left);
    EXPECT_EQ(v[samples.size() + 1].y, f.plot.bottom);

    ASSERT_EQ(f.distance_ticks.size(), static_cast<std::size_t>(f.distance.last_tick - f.distance.first_tick + 1));
    ASSERT_EQ(f.elevation_ticks.size(), static_cast<std::size_t>(f.elevation.last_tick - f.elevation.first_tick + 1));
    EXPECT_EQ(f.distance_ticks.front().at, f.plot.left);
    EXPECT_EQ(f.elevation_ticks.front().at, f.plot.bottom);
    EXPECT_EQ(f.elevation_ticks.back().at, f.plot.top);
    for (std::size_t i = 0; i < f.distance_ticks.size(); ++i) {
        const FigureTick& t = f.distance_ticks[i];
        const double value = TickValue(f.distance, f.distance.first_tick + static_cast<std::int64_t>(i));
        EXPECT_LE(std::fabs(t.at - FigureX(f, value)), 0.5);
        EXPECT_GE(t.label_rect.top, f.plot.bottom + f.tick_length);   // below the ticks
        EXPECT_EQ(t.label_rect.left + t.label_rect.right, 2 * t.at);  // centred on the tick
    }
    for (const FigureTick& t : f.elevation_ticks) {
        EXPECT_LE(t.label_rect.right, f.plot.left - f.tick_length);
        EXPECT_EQ(t.label_rect.top + t.label_rect.bottom, 2 * t.at);
    }
    // Nothing of the texts reaches outside the picture or into the plot.
    for (const PixelRect& r : {f.title_rect, f.elevation_title_rect, f.distance_title_rect, f.credit_rect}) {
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, f.width);
        EXPECT_TRUE(r.bottom <= f.plot.top || r.top >= f.plot.bottom);
        EXPECT_LE(r.bottom, f.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Dpis, FigureAtDpi, ::testing::Values(96, 144, 192));

}  // namespace

namespace {

// Every character 8 units wide; a name with a '!' cannot be measured. Counts the questions.
struct FakeFont {
    int asked = 0;
};

std::int32_t FakeWidth(const void* context, const std::wstring& text)
{
    ++static_cast<FakeFont*>(const_cast<void*>(context))->asked;
    if (text.find(L'!') != std::wstring::npos)
        return -1;
    return static_cast<std::int32_t>(text.size()) * 8;
}

// A path of 1072 km, so that at 96 DPI a kilometre is one unit: 0 km at x = 96.
ElevationProfile PlainPath()
{
    return Profile({{-20.08, 9.62, 0}, {-11.22, -43.3, 0}}, 1072.0, -100.0, 100.0);
}

std::vector<FigurePlace> Spaced(int count, double first_km, double step_km)
{
    std::vector<FigurePlace> places;
    for (int i = 0; i < count; ++i) {
        wchar_t name[8];
        std::swprintf(name, 8, L"P%02d", i);
        places.push_back({name, first_km + step_km * i});
    }
    return places;
}

struct PlacesCase {
    const char* what;
    std::vector<FigurePlace> places;  // largest first
    std::int32_t elevation_title_width;
    std::vector<const wchar_t*> placed;  // in the order of their positions
};

TEST(FigureLight, TheTitleEndsWithTheMomentToTheMinute)
{
    const struct {
        UtcSeconds moment;
        const char16_t* text;
    } cases[] = {
        {1797595200, u" \u00b7 Sun 2026-12-18 12:00 UTC"},
        {1709186828, u" \u00b7 Sun 2024-02-29 06:07 UTC"},  // a leap day; the seconds are left off
        {951868800, u" \u00b7 Sun 2000-03-01 00:00 UTC"},
        {-1, u" \u00b7 Sun 1969-12-31 23:59 UTC"},  // the last second before 1970, not rounded up
        {MOMENT_FIRST, u" \u00b7 Sun 1900-01-01 00:00 UTC"},
        {-2203891141, u" \u00b7 Sun 1900-03-01 00:00 UTC"},  // 1900 has no 29 February
        {4107542340, u" \u00b7 Sun 2100-02-28 23:59 UTC"},
        {MOMENT_LAST, u" \u00b7 Sun 2100-12-31 23:59 UTC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(SunMomentText(c.moment).c_str()), std::u16string(c.text)) << c.moment;

    const ElevationProfile profile = Profile({{-18, 7, 0}, {9, 4, 0}}, 819.857, -1179.4, 672.4);
    FigureLayout layout = ComputeFigureLayout(profile);
    const std::wstring title = layout.title;
    AddFigureLight(layout, profile, {{1.0, SampleLight::Lit}, {2.0, SampleLight::Lit}}, 1797595200);
    EXPECT_EQ(layout.title, title + SunMomentText(1797595200));
    EXPECT_TRUE(layout.unlit.empty());
}

TEST(FigureLight, UnlitRunsAcrossThePlotFromTheVertices)
{
    // Five samples 100 km apart, on the plot from its left edge to its right.
    ElevationProfile profile = Profile({{0, 0, 0}, {1, 0, 50}, {2, 0, 100}, {3, 0, 50}, {4, 0, 0}}, 400.0, 0.0, 100.0);
    FigureLayout layout = ComputeFigureLayout(profile);
    const std::vector<PixelPoint> vertices = FigureVertices(layout, profile);
    const std::vector<SampleSun> light = {{-1.0, SampleLight::Night},
                                          {3.0, SampleLight::Lit},
                                          {3.0, SampleLight::Shadow},
                                          {3.0, SampleLight::Shadow},
                                          {4.0, SampleLight::Lit}};
    AddFigureLight(layout, profile, light, 0);
    ASSERT_EQ(layout.unlit.size(), 2u);
    EXPECT_EQ(layout.unlit[0].left, layout.plot.left);
    EXPECT_EQ(layout.unlit[0].right, HalfwayColumn(vertices[0].x, vertices[1].x));
    EXPECT_EQ(layout.unlit[0].first, 0u);
    EXPECT_EQ(layout.unlit[0].last, 1u);
    EXPECT_EQ(layout.unlit[1].left, HalfwayColumn(vertices[1].x, vertices[2].x));
    EXPECT_EQ(layout.unlit[1].right, HalfwayColumn(vertices[3].x, vertices[4].x));
    EXPECT_EQ(layout.unlit[1].first, 1u);
    EXPECT_EQ(layout.unlit[1].last, 4u);
    EXPECT_EQ(vertices[0].x, layout.plot.left);
    EXPECT_EQ(vertices[4].x, layout.plot.right);
}

}  // namespace

// Labels are taken in their order; one that would run into a label already placed (or the
// elevation axis's title), or off either end of the plot, is left out; at most 12.
TEST(FigurePlaces, LargestFirstNoOverlapInsideThePlotAtMostTwelve)
{
    const std::vector<PlacesCase> cases = {
        {"none", {}, 90, {}},
        {"one in the middle", {{L"Mare Nubium", 500.0}}, 90, {L"Mare Nubium"}},
        // 11 characters: 88 wide and 2 of padding each side, so 46 either side of the tick,
        // and 6 between two labels.
        {"the smaller that would overlap goes",
         {{L"Mare Nubium", 500.0}, {L"Bullialdus", 560.0}, {L"Pitatus", 420.0}},
         90,
         {L"Mare Nubium"}},
        {"just clear of the one placed",
         {{L"Mare Nubium", 500.0}, {L"Bullialdus", 594.0}},
         90,
         {L"Mare Nubium", L"Bullialdus"}},
        {"just too close", {{L"Mare Nubium", 500.0}, {L"Bullialdus", 593.0}}, 90, {L"Mare Nubium"}},
        {"a smaller one fits where a larger one was left out",
         {{L"Mare Nubium", 500.0}, {L"Oceanus Procellarum", 560.0}, {L"Lassell", 600.0}},
         90,
         {L"Mare Nubium", L"Lassell"}},
        // Tycho's label reaches 22 units either side: at 21 km it would begin before the plot.
        // A place at the end itself is never measured.
        {"off the plot's left end",
         {{L"Copernicus!", 0.0}, {L"Tycho", 21.0}, {L"Mare Nubium", 60.0}},
         0,
         {L"Mare Nubium"}},
        {"fits at the left end", {{L"Tycho", 22.0}}, 0, {L"Tycho"}},
        {"at the left end itself", {{L"Copernicus", 0.0}}, 0, {}},
        {"off the plot's right end",
         {{L"Mare Nubium", 1030.0}, {L"Tycho", 1072.0}, {L"Pitatus", 1040.0}},
         0,
         {L"Pitatus"}},
        {"fits at the right end", {{L"Mare Nubium", 1026.0}}, 0, {L"Mare Nubium"}},
        // The title's text reaches 24 + 120 = 144: a label must begin at 150.
        {"clear of the elevation title", {{L"Tycho", 70.0}, {L"Pitatus", 90.0}}, 120, {L"Pitatus"}},
        {"more than twelve",
         Spaced(20, 40.0, 50.0),
         0,
         {L"P00", L"P01", L"P02", L"P03", L"P04", L"P05", L"P06", L"P07", L"P08", L"P09", L"P10", L"P11"}},
    };
    for (const PlacesCase& c : cases) {
        const ElevationProfile profile = PlainPath();
        FigureLayout layout = ComputeFigureLayout(profile);
        const std::vector<FigureTick> numbers = layout.distance_ticks;
        FigureNames names;
        names.crossed = c.places;
        FakeFont font;
        ASSERT_TRUE(AddFigureNames(layout, profile, names, c.elevation_title_width, FakeWidth, &font)) << c.what;

        std::vector<std::wstring> placed;
        std::vector<std::wstring> expected(c.placed.begin(), c.placed.end());
        for (std::size_t i = 0; i < layout.distance_ticks.size(); ++i) {
            const FigureTick& t = layout.distance_ticks[i];
            if (i > 0) {
                EXPECT_LE(layout.distance_ticks[i - 1].at, t.at) << c.what << ": the ticks are out of order";
            }
            const auto place =
                std::find_if(c.places.begin(), c.places.end(), [&](const FigurePlace& p) { return p.name == t.label; });
            if (place == c.places.end())
                continue;
            placed.push_back(t.label);
            EXPECT_EQ(t.at, std::lround(FigureX(layout, place->distance_km))) << c.what;
            const std::int32_t w = static_cast<std::int32_t>(t.label.size()) * 8;
            EXPECT_EQ(t.label_rect.right - t.label_rect.left, w + 4) << c.what;
            EXPECT_LE(std::abs(t.label_rect.left + t.label_rect.right - 2 * t.at), 1) << c.what << ": not centred";
            EXPECT_GE(t.label_rect.left, layout.plot.left) << c.what;
            EXPECT_LE(t.label_rect.right, layout.plot.right) << c.what;
            EXPECT_LT(t.label_rect.bottom, layout.plot.top) << c.what << ": the label is not above the plot";
        }
        EXPECT_EQ(placed, expected) << c.what;
        // The number ticks all stay, as they were.
        EXPECT_EQ(layout.distance_ticks.size(), numbers.size() + placed.size()) << c.what;
        for (const FigureTick& n : numbers)
            EXPECT_TRUE(std::any_of(layout.distance_ticks.begin(), layout.distance_ticks.end(),
                                    [&](const FigureTick& t) { return t.at == n.at && t.label == n.label; }))
                << c.what;
        if (c.what == std::string("more than twelve")) {
            EXPECT_EQ(font.asked, 12) << "the places after the twelfth were measured";
        }
    }
}

TEST(FigurePlaces, AWidthThatCannotBeMeasuredLeavesTheLayoutAsItWas)
{
    const ElevationProfile profile = PlainPath();
    FigureLayout layout = ComputeFigureLayout(profile);
    FigureNames names;
    names.a = L"Copernicus";
    names.crossed = {{L"Mare Nubium", 500.0}, {L"Pitatus!", 300.0}};
    FakeFont font;
    EXPECT_FALSE(AddFigureNames(layout, profile, names, 90, FakeWidth, &font));
    EXPECT_EQ(layout.distance_ticks.size(), ComputeFigureLayout(profile).distance_ticks.size());
    EXPECT_EQ(layout.title, FigureTitle(profile));
}

TEST(FigureTitle, EndsWithPlacesNameThemBeforeTheirPositions)
{
    const ElevationProfile profile = PlainPath();
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        const char16_t* start;
    } cases[] = {
        {L"Copernicus", L"Tycho",
         u"A Copernicus (9.620\u00b0 N 20.080\u00b0 W) \u2013 B Tycho (43.300\u00b0 S 11.220\u00b0 W) \u00b7 1072.0 "
         u"km"},
        {L"", L"Tycho", u"A 9.620\u00b0 N 20.080\u00b0 W \u2013 B Tycho (43.300\u00b0 S 11.220\u00b0 W) \u00b7 "},
        {L"Copernicus", nullptr,
         u"A Copernicus (9.620\u00b0 N 20.080\u00b0 W) \u2013 B 43.300\u00b0 S 11.220\u00b0 W \u00b7"},
        {nullptr, L"", u"A 9.620\u00b0 N 20.080\u00b0 W \u2013 B 43.300\u00b0 S 11.220\u00b0 W \u00b7 1072.0 km"},
    };
    for (const auto& c : cases) {
        const std::u16string title = Utf16(FigureTitle(profile, c.a, c.b).c_str());
        EXPECT_EQ(title.substr(0, std::u16string(c.start).size()), std::u16string(c.start));
    }
}

// From the fixture's features: A at the centre of Copernicus A (3.22 km), inside Copernicus;
// B at Tycho's centre. Each end takes the smallest feature that holds it; the path's
// features are those of at least 5 km, largest first, at their closest approach.
TEST(FigureNames, SmallestHoldingAtTheEndsAndTheCrossedLargestFirst)
{
    const std::vector<std::uint8_t> block = GazetteerBlock(FixtureFeatures());
    Gazetteer g;
    ASSERT_TRUE(OpenGazetteer({block.data(), block.size()}, g));
    const ElevationProfile profile = Profile({{-18.9, 9.52, 0}, {-11.22, -43.3, 0}}, 1610.0, -100.0, 100.0);
    const FigureNames names = NamesForFigure(g, profile);
    EXPECT_EQ(names.a, L"Copernicus A");
    EXPECT_EQ(names.b, L"Tycho");
    ASSERT_EQ(names.crossed.size(), 2u);
    EXPECT_EQ(names.crossed[0].name, L"Copernicus");
    EXPECT_EQ(names.crossed[1].name, L"Tycho");
    std::vector<PathCrossing> crossings;
    FeaturesCrossed(g, {-18.9, 9.52}, {-11.22, -43.3}, CROSSING_MIN_DIAMETER_KM, crossings);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_EQ(names.crossed[0].distance_km, crossings[0].distance_km);
    EXPECT_EQ(names.crossed[1].distance_km, crossings[1].distance_km);

    // Nowhere near a feature, and without a gazetteer: no names at all.
    const ElevationProfile far = Profile({{150.0, -60.0, 0}, {160.0, -65.0, 0}}, 300.0, 0.0, 1.0);
    const FigureNames none = NamesForFigure(g, far);
    EXPECT_TRUE(none.a.empty() && none.b.empty() && none.crossed.empty());
    const FigureNames off = NamesForFigure(Gazetteer{}, profile);
    EXPECT_TRUE(off.a.empty() && off.b.empty() && off.crossed.empty());
}
