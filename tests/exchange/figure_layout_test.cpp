#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "exchange/figure_layout.h"
#include "shell/texts.h"
#include "terrain/mul_div.h"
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
    // Below 1 km in metres: no length gives 1000 m.
    {"zero length", 0.0, 500.0, 500.0, 1, 2, 10, 2, -1, 2497, 2503},
    {"one metre", 30.0, 0.0, 1.0, 5, 0, 6, 2, -1, -1, 6},
    {"whole grid", 5458.0, -8967.0, 10714.0, 5, 2, 10, 5, 3, -2, 3},
    {"under a kilometre", 0.35, -1500.0, -1480.0, 5, 1, 7, 5, 0, -301, -295},
    {"just under a kilometre", 0.9999, 0.0, 10.0, 1, 2, 9, 2, 0, -1, 6},
    {"one kilometre", 1.0, 0.0, 10.0, 1, -1, 10, 2, 0, -1, 6},
    {"three millimetres", 3e-6, 0.0, 0.0, 5, -4, 6, 2, -1, -3, 3},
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
        EXPECT_EQ(d.in_metres, c.length_km < 1.0);
        EXPECT_EQ(d.high, c.length_km <= 0 ? 1000.0 : c.length_km < 1.0 ? c.length_km * 1000.0 : c.length_km);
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
        // As many decimals as the step needs, however many.
        {5, -4, 6, u"0.0030"},
        {2, -9, 3, u"0.000000006"},
        {1, -12, -1, u"\u22120.000000000001"},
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

// The exact decimal of units x 10^exponent with max(0, -exponent) decimals, from digits alone.
std::u16string ExactDecimal(std::int64_t units, int exponent)
{
    std::u16string digits;
    for (std::int64_t v = units < 0 ? -units : units; v > 0 || digits.empty(); v /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
    if (exponent >= 0) {
        if (units != 0)
            digits.append(static_cast<std::size_t>(exponent), u'0');
    } else {
        const auto decimals = static_cast<std::size_t>(-exponent);
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), u'0');
        digits.insert(digits.size() - decimals, 1, u'.');
    }
    return units < 0 ? u"\u2212" + digits : digits;
}

// A short path's distance labels, down to a path of micrometres: every one different and
// each the exact decimal of its tick (a 3 mm path once read 0.000000, 0.000000, 0.000001).
TEST(FigureAxes, ShortPathsHaveDistinctExactLabelsInMetres)
{
    for (double km = 1.7e-9; km < 2.0; km *= 1.29) {
        const FigureAxis d = DistanceAxis(km);
        EXPECT_EQ(d.in_metres, km < 1.0) << km;
        std::vector<std::u16string> labels;
        for (std::int64_t k = d.first_tick; k <= d.last_tick; ++k) {
            labels.push_back(Utf16(TickLabel(d, k).c_str()));
            EXPECT_EQ(labels.back(), ExactDecimal(k * d.mantissa, d.exponent)) << km << " km, tick " << k;
        }
        std::sort(labels.begin(), labels.end());
        EXPECT_TRUE(std::adjacent_find(labels.begin(), labels.end()) == labels.end()) << km << " km";
    }
    const FigureAxis three_mm = DistanceAxis(3e-6);
    std::u16string labels;
    for (std::int64_t k = three_mm.first_tick; k <= three_mm.last_tick; ++k)
        labels += Utf16(TickLabel(three_mm, k).c_str()) + u" ";
    EXPECT_EQ(labels, u"0.0000 0.0005 0.0010 0.0015 0.0020 0.0025 0.0030 ");
}

// Two significant digits, trailing zeros of a fraction left out, and nothing below 1.5.
TEST(FigureExaggeration, TextRoundsToTwoSignificantDigits)
{
    const struct {
        double ratio;
        const char16_t* text;
    } cases[] = {
        {0.001, u"\u00d71"},    {1.0, u"\u00d71"},         {1.4999, u"\u00d71"},       {1.5, u"\u00d71.5"},
        {1.549, u"\u00d71.5"},  {1.551, u"\u00d71.6"},     {2.04, u"\u00d72"},         {9.94, u"\u00d79.9"},
        {9.96, u"\u00d710"},    {10.0, u"\u00d710"},       {10.5, u"\u00d711"},        {99.4, u"\u00d799"},
        {99.6, u"\u00d7100"},   {127.3, u"\u00d7130"},     {155.2, u"\u00d7160"},      {1249.0, u"\u00d71200"},
        {999.0, u"\u00d71000"}, {1.6e6, u"\u00d71600000"}, {std::nan(""), u"\u00d71"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(ExaggerationText(c.ratio).c_str()), std::u16string(c.text)) << c.ratio;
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

class FigureAtDpi : public ::testing::TestWithParam<int> { };

// The ratio of the plot's vertical scale to its horizontal one, from the plot and the axes:
// the start transect's is the one users are shown, ×130, at every DPI; a short path's
// distance axis in metres counts in metres.
TEST_P(FigureAtDpi, StatesTheVerticalExaggeration)
{
    const struct {
        ElevationProfile profile;
        const char16_t* text;
    } cases[] = {
        {Profile({{-18, 7, 0}, {9, 4, 0}}, 819.857, -1179.4, 672.4), u"\u00d7130"},
        {Profile({{0, 0, 0}, {0.01, 0, 0}}, 0.3, -1500.0, -1480.0), u"\u00d73.9"},
        {Profile({{0, 0, 0}, {0.01, 0, 0}}, 0.3, -1500.0, 1500.0), u"\u00d71"},
        {Profile({{0, 0, 0}, {90, 0, 0}}, 2729.0, -20.0, 20.0), u"\u00d721000"},
    };
    for (const auto& c : cases) {
        const FigureLayout f = ComputeFigureLayout(c.profile, GetParam());
        const double metres_across = c.profile.length_km * 1000.0;
        const double expected = ((f.plot.bottom - f.plot.top) / (f.elevation.high - f.elevation.low)) /
                                ((f.plot.right - f.plot.left) / metres_across);
        EXPECT_NEAR(VerticalExaggeration(f), expected, expected * 1e-12) << c.profile.length_km;
        EXPECT_EQ(Utf16(f.exaggeration.c_str()), std::u16string(c.text)) << c.profile.length_km;
        // Bottom left, in the credit's row, clear of it.
        EXPECT_EQ(f.exaggeration_rect.top, f.credit_rect.top);
        EXPECT_EQ(f.exaggeration_rect.bottom, f.credit_rect.bottom);
        EXPECT_LE(f.exaggeration_rect.right, f.credit_rect.left);
        EXPECT_LT(f.exaggeration_rect.left, f.plot.left);
    }
}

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
    const int dpi = GetParam();
    const FigureLayout f = ComputeFigureLayout(p, dpi);
    EXPECT_EQ(f.width, MulDivRounded(1200, dpi, 96));
    EXPECT_EQ(f.height, MulDivRounded(600, dpi, 96));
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
    for (const PixelRect& r :
         {f.title_rect, f.elevation_title_rect, f.distance_title_rect, f.credit_rect, f.exaggeration_rect}) {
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
        {1797595200, u" \u00b7 sunlight 2026-12-18 12:00 UTC"},
        {1709186828, u" \u00b7 sunlight 2024-02-29 06:07 UTC"},  // a leap day; the seconds are left off
        {951868800, u" \u00b7 sunlight 2000-03-01 00:00 UTC"},
        {-1, u" \u00b7 sunlight 1969-12-31 23:59 UTC"},  // the last second before 1970, not rounded up
        {MOMENT_FIRST, u" \u00b7 sunlight 1900-01-01 00:00 UTC"},
        {-2203891141, u" \u00b7 sunlight 1900-03-01 00:00 UTC"},  // 1900 has no 29 February
        {4107542340, u" \u00b7 sunlight 2100-02-28 23:59 UTC"},
        {MOMENT_LAST, u" \u00b7 sunlight 2100-12-31 23:59 UTC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(SunMomentText(c.moment).c_str()), std::u16string(c.text)) << c.moment;
    // In the words of the language, as the axes' titles.
    const char16_t* const languages[] = {
        u" \u00b7 sunlight 2026-12-18 12:00 UTC", u" \u00b7 luz solar 2026-12-18 12:00 UTC",
        u" \u00b7 \u00e9clairage 2026-12-18 12:00 UTC", u" \u00b7 Sonnenlicht 2026-12-18 12:00 UTC"};
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        EXPECT_EQ(Utf16(SunMomentText(1797595200).c_str()), std::u16string(languages[language])) << language;
    }
    UiLanguage = 0;

    const ElevationProfile profile = Profile({{-18, 7, 0}, {9, 4, 0}}, 819.857, -1179.4, 672.4);
    FigureLayout layout = ComputeFigureLayout(profile, 96);
    const std::wstring title = layout.title;
    AddFigureLight(layout, profile, {{1.0, SampleLight::Lit}, {2.0, SampleLight::Lit}}, 1797595200);
    EXPECT_EQ(layout.title, title + SunMomentText(1797595200));
    EXPECT_TRUE(layout.unlit.empty());
}

// The key of the unlit runs: only while light is on, below the distance labels, its swatch and
// text left of the exaggeration, which moves right of them, all in the left half of the row
// that the credit ends at the right; at 96 and 144 DPI.
TEST(FigureLight, TheUnlitKeyStandsLeftOfTheExaggeration)
{
    const ElevationProfile profile = Profile({{-18, 7, 0}, {9, 4, 0}}, 819.857, -1179.4, 672.4);
    for (const int dpi : {96, 144}) {
        FigureLayout layout = ComputeFigureLayout(profile, dpi);
        EXPECT_TRUE(layout.unlit_key_moment.empty());
        const PixelRect exaggeration = layout.exaggeration_rect;
        AddFigureLight(layout, profile, {{1.0, SampleLight::Lit}, {-2.0, SampleLight::Night}}, 1797595200);
        EXPECT_EQ(Utf16(layout.unlit_key_moment.c_str()), std::u16string(u"2026-12-18 12:00 UTC"));
        const PixelRect& swatch = layout.unlit_swatch_rect;
        const PixelRect& key = layout.unlit_key_rect;
        std::int32_t labels_bottom = 0;
        for (const FigureTick& t : layout.distance_ticks)
            labels_bottom = std::max(labels_bottom, t.label_rect.bottom);
        EXPECT_GE(swatch.top, labels_bottom) << dpi;
        EXPECT_GE(key.top, layout.distance_title_rect.bottom) << dpi;
        EXPECT_EQ(swatch.left, exaggeration.left) << dpi;
        EXPECT_GT(swatch.right, swatch.left) << dpi;
        EXPECT_EQ(swatch.right - swatch.left, swatch.bottom - swatch.top) << dpi;
        EXPECT_LT(swatch.right, key.left) << dpi;
        EXPECT_LT(key.right, layout.exaggeration_rect.left) << dpi;
        EXPECT_EQ(layout.exaggeration_rect.right, exaggeration.right) << dpi;
        EXPECT_LE(layout.exaggeration_rect.right, layout.credit_rect.left) << dpi;
        EXPECT_LE(key.bottom, layout.height) << dpi;
        // Room for the key's longest text (German, about 321 pixels at 96 DPI) and the
        // exaggeration's (about 171).
        EXPECT_GE(key.right - key.left, 330 * dpi / 96) << dpi;
        EXPECT_GE(layout.exaggeration_rect.right - layout.exaggeration_rect.left, 200 * dpi / 96) << dpi;
    }
}

// A title too wide for its room breaks before its last separator that leaves two lines
// that fit (here each character is 10 units wide), the dash staying with B.
TEST(FigureTitle, TooWideItBreaksIntoTwoLinesAtASeparator)
{
    const FigureTextWidth width = [](const void*, const std::wstring& text) {
        return static_cast<std::int32_t>(text.size()) * 10;
    };
    const std::wstring title =
        L"A Copernicus (9.620\u00b0 N 20.080\u00b0 W) \u2013 B Tycho (43.300\u00b0 S 11.220\u00b0 W) "
        L"\u00b7 799.2 km \u00b7 \u22124001 \u2026 +1982 m \u00b7 sunlight 2026-12-18 12:00 UTC";
    using Lines = std::vector<std::wstring>;
    const std::int32_t w = static_cast<std::int32_t>(title.size()) * 10;
    EXPECT_EQ(BreakFigureTitle(title, w, width, nullptr), Lines{title});
    const std::size_t sun = title.find(L" \u00b7 sunlight");
    EXPECT_EQ(BreakFigureTitle(title, w - 10, width, nullptr),
              (Lines{title.substr(0, sun), L"sunlight 2026-12-18 12:00 UTC"}));
    // Narrower: the last break whose first line fits, its second fitting too.
    const std::size_t b = title.find(L" \u2013 B");
    EXPECT_EQ(BreakFigureTitle(title, static_cast<std::int32_t>(b) * 10, width, nullptr),
              (Lines{title.substr(0, b), title.substr(b + 1)}));
    // No break leaves a second line that fits: the latest whose first line fits.
    EXPECT_EQ(BreakFigureTitle(title, static_cast<std::int32_t>(b) * 10 + 30, width, nullptr),
              (Lines{title.substr(0, b), title.substr(b + 1)}));
    // Nothing fits, or nothing can be measured: the title whole.
    EXPECT_EQ(BreakFigureTitle(title, 50, width, nullptr), Lines{title});
    const FigureTextWidth fails = [](const void*, const std::wstring&) { return std::int32_t{-1}; };
    EXPECT_EQ(BreakFigureTitle(title, 50, fails, nullptr), Lines{title});
    std::wstring joined;
    for (const std::wstring& line : BreakFigureTitle(title, w - 10, width, nullptr))
        joined += (joined.empty() ? L"" : L" \u00b7 ") + line;
    EXPECT_EQ(joined, title);  // nothing lost
}

TEST(FigureLight, UnlitRunsAcrossThePlotFromTheVertices)
{
    // Five samples 100 km apart, on the plot from its left edge to its right.
    ElevationProfile profile = Profile({{0, 0, 0}, {1, 0, 50}, {2, 0, 100}, {3, 0, 50}, {4, 0, 0}}, 400.0, 0.0, 100.0);
    FigureLayout layout = ComputeFigureLayout(profile, 96);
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
// A span's figure: the plot narrower for the right-hand axis, the line at each sample's
// column from the bottom edge (0 %) to the top (100 %), ticks every 20 % on the right, and
// the span at the title's end.
TEST(FigureSpan, LineAndRightHandAxis)
{
    const ElevationProfile profile = Profile({{0, 0, 0}, {1, 0, 50}, {2, 0, 100}}, 200.0, 0.0, 100.0);
    for (const int dpi : {96, 192}) {
        const FigureLayout plain = ComputeFigureLayout(profile, dpi);
        FigureLayout layout = ComputeFigureLayout(profile, dpi, true);
        EXPECT_EQ(layout.plot.right, plain.plot.right - 56 * dpi / 96);
        EXPECT_EQ(layout.plot.left, plain.plot.left);
        EXPECT_TRUE(layout.sunlit_line.empty() && layout.sunlit_ticks.empty());
        const std::wstring title = layout.title;
        AddFigureSpan(layout, profile, {{0.0, 10, 0.0}, {50.0, 0, 1.0}, {100.0, 0, 2.0}}, 1798761600, 1830297600);
        EXPECT_EQ(Utf16(layout.title.c_str()),
                  Utf16(title.c_str()) + u" \u00b7 2027-01-01 00:00 \u2013 2028-01-01 00:00 UTC");
        const std::vector<PixelPoint> vertices = FigureVertices(layout, profile);
        ASSERT_EQ(layout.sunlit_line.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(layout.sunlit_line[i].x, vertices[i].x);
        EXPECT_EQ(layout.sunlit_line[0].y, layout.plot.bottom);
        EXPECT_EQ(layout.sunlit_line[1].y, (layout.plot.bottom + layout.plot.top) / 2);
        EXPECT_EQ(layout.sunlit_line[2].y, layout.plot.top);
        ASSERT_EQ(layout.sunlit_ticks.size(), 6u);
        EXPECT_EQ(layout.sunlit_ticks.front().at, layout.plot.bottom);
        EXPECT_EQ(layout.sunlit_ticks.back().at, layout.plot.top);
        EXPECT_EQ(Utf16(layout.sunlit_ticks.back().label.c_str()), u"100");
        EXPECT_GT(layout.sunlit_ticks.back().label_rect.left, layout.plot.right);
        EXPECT_LE(layout.sunlit_ticks.back().label_rect.right, layout.width);
    }
}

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
        FigureLayout layout = ComputeFigureLayout(profile, 96);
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
    FigureLayout layout = ComputeFigureLayout(profile, 96);
    FigureNames names;
    names.a = L"Copernicus";
    names.crossed = {{L"Mare Nubium", 500.0}, {L"Pitatus!", 300.0}};
    FakeFont font;
    EXPECT_FALSE(AddFigureNames(layout, profile, names, 90, FakeWidth, &font));
    EXPECT_EQ(layout.distance_ticks.size(), ComputeFigureLayout(profile, 96).distance_ticks.size());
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
