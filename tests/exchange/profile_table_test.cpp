#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "numbers/number_format.h"
#include "exchange/profile_table.h"
#include "tests/render/utf16.h"

namespace {

const char16_t HEADER[] = u"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_deg\r\n";

// A full-size elevation grid of stored values v(col, row).
template <typename Value>
std::vector<std::uint8_t> Grid(Value v)
{
    std::vector<std::uint8_t> b(ELEVATION_GRID_BYTES);
    std::size_t at = 0;
    for (std::int32_t row = 0; row < ELEVATION_ROWS; ++row)
        for (std::int32_t col = 0; col < ELEVATION_COLUMNS; ++col) {
            const auto value = static_cast<std::uint16_t>(v(col, row));
            b[at++] = static_cast<std::uint8_t>(value & 0xFF);
            b[at++] = static_cast<std::uint8_t>(value >> 8);
        }
    return b;
}

// Level ground at 0 m.
const std::vector<std::uint8_t>& FlatGrid()
{
    static const std::vector<std::uint8_t> grid = Grid([](std::int32_t, std::int32_t) { return 20000; });
    return grid;
}

// Around longitude 0 and latitude 0 (columns 2680 ... 3080, rows 1240 ... 1640) a plane
// that rises 40 m a cell toward east and 20 m a cell toward north; level beyond.
const std::vector<std::uint8_t>& PlaneGrid()
{
    static const std::vector<std::uint8_t> grid = Grid([](std::int32_t col, std::int32_t row) {
        const std::int32_t c = std::clamp(col, 2680, 3080), r = std::clamp(row, 1240, 1640);
        return 30000 + 80 * (c - 2880) + 40 * (1440 - r);
    });
    return grid;
}

struct TableCase {
    const char* name;
    std::vector<ProfileSample> samples;
    double length_km;
    const char16_t* rows;  // the text after the header
};

// Whole texts, so that a field in the wrong column, a wrong precision, or a missing line
// end shows. On level ground every slope is zero, and the path's slope empty where the
// path has no direction.
TEST(ProfileTableText, WritesEverySampleAsOneLine)
{
    const TableCase cases[] = {
        {"two samples",
         {{-18.0, 7.0, -1502.5}, {9.0, 4.0, -980.0}},
         819.8573,
         u"0.000\t-18.000000\t7.000000\t-1502.5\t0.00\t0.00\r\n"
         u"819.857\t9.000000\t4.000000\t-980.0\t0.00\t0.00\r\n"},
        {"level stretch",
         {{10.0, 20.0, 250.0}, {10.03125, 20.0, 250.0}, {10.0625, 20.0, 250.0}},
         0.09375,
         u"0.000\t10.000000\t20.000000\t250.0\t0.00\t0.00\r\n"
         u"0.047\t10.031250\t20.000000\t250.0\t0.00\t0.00\r\n"
         u"0.094\t10.062500\t20.000000\t250.0\t0.00\t0.00\r\n"},
        // 3.0225 * 1 / 3 is 1.0075 (1.00750000000000006 in binary), but 3.0225 * (1 / 3)
        // is 1.00749999999999984: the hover text's order shows.
        {"distance multiplied before the division",
         {{0.0, 0.0, 7.0}, {0.03, 0.0, 7.0}, {0.06, 0.0, 7.0}, {0.09, 0.0, 7.0}},
         3.0225,
         u"0.000\t0.000000\t0.000000\t7.0\t0.00\t0.00\r\n"
         u"1.008\t0.030000\t0.000000\t7.0\t0.00\t0.00\r\n"
         u"2.015\t0.060000\t0.000000\t7.0\t0.00\t0.00\r\n"
         u"3.022\t0.090000\t0.000000\t7.0\t0.00\t0.00\r\n"},
        {"negative elevations and coordinates",
         {{-179.25, -89.5, -8981.5}, {-178.000001, -88.75, -9000.04}, {-177.5, -88.0, -8950.0}},
         1.25,
         u"0.000\t-179.250000\t-89.500000\t-8981.5\t0.00\t0.00\r\n"
         u"0.625\t-178.000001\t-88.750000\t-9000.0\t0.00\t0.00\r\n"
         u"1.250\t-177.500000\t-88.000000\t-8950.0\t0.00\t0.00\r\n"},
        // Tiny negative values would read "-0.000000" and "-0.0"; -0.05 still keeps its
        // sign. A slope of level ground going west is a negative zero.
        {"values that round to zero",
         {{-0.0000001, -0.0, -0.01}, {0.25e-6, 0.0, -0.04}, {-0.0, 0.5, -0.5}, {-0.5, 0.5, 1.0}},
         1.0,
         u"0.000\t0.000000\t0.000000\t0.0\t0.00\t0.00\r\n"
         u"0.333\t0.000000\t0.000000\t0.0\t0.00\t0.00\r\n"
         u"0.667\t0.000000\t0.500000\t-0.5\t0.00\t0.00\r\n"
         u"1.000\t-0.500000\t0.500000\t1.0\t0.00\t0.00\r\n"},
        // From a point to itself the path has no direction.
        {"zero-length path",
         {{12.5, -3.25, 1500.0}, {12.5, -3.25, 1500.0}},
         0.0,
         u"0.000\t12.500000\t-3.250000\t1500.0\t\t0.00\r\n"
         u"0.000\t12.500000\t-3.250000\t1500.0\t\t0.00\r\n"},
        // One point in two longitudes: 180 and -180 are no step.
        {"zero-length step across the date line",
         {{170.0, 1.0, 5.0}, {180.0, 1.0, 5.0}, {-180.0, 1.0, 5.0}, {-170.0, 1.0, 5.0}},
         2.0,
         u"0.000\t170.000000\t1.000000\t5.0\t0.00\t0.00\r\n"
         u"0.667\t180.000000\t1.000000\t5.0\t\t0.00\r\n"
         u"1.333\t-180.000000\t1.000000\t5.0\t0.00\t0.00\r\n"
         u"2.000\t-170.000000\t1.000000\t5.0\t0.00\t0.00\r\n"},
        // At a pole every way is south (or north); the step to it has a direction.
        {"path over the pole",
         {{0.0, 89.0, 100.0}, {0.0, 90.0, 120.0}, {180.0, 89.0, 100.0}},
         60.6,
         u"0.000\t0.000000\t89.000000\t100.0\t0.00\t0.00\r\n"
         u"30.300\t0.000000\t90.000000\t120.0\t\t0.00\r\n"
         u"60.600\t180.000000\t89.000000\t100.0\t0.00\t0.00\r\n"},
        {"both ends at a pole",
         {{0.0, 90.0, 100.0}, {90.0, 90.0, 120.0}},
         0.0,
         u"0.000\t0.000000\t90.000000\t100.0\t\t0.00\r\n"
         u"0.000\t90.000000\t90.000000\t120.0\t\t0.00\r\n"},
    };
    for (const TableCase& c : cases) {
        ElevationProfile profile;
        profile.samples = c.samples;
        profile.length_km = c.length_km;
        EXPECT_EQ(Utf16(ProfileTableText(profile, ByteSpan(FlatGrid())).c_str()), std::u16string(HEADER) + c.rows)
            << c.name;
    }
}

// On the tilted plane: 40 m over a cell's width of 1895.2 m east is 1.21 degrees, 20 m over
// its height of 1895.2 m north 0.60, the steepest way 1.35 (1.37 at latitude 10, where the
// cells are narrower). Along the path only its own direction counts, uphill positive; the
// last line looks on along the path, not back to the previous sample. Two samples share
// each cell and still show the cell's slope, not zero.
TEST(ProfileTableText, SlopesComeFromTheTerrainAroundEachSample)
{
    const TableCase cases[] = {
        {"east",
         {{0.0, 0.01, 5020.0}, {0.03125, 0.01, 5020.0}, {0.0625, 0.01, 5060.0}},
         1.9,
         u"0.000\t0.000000\t0.010000\t5020.0\t1.21\t1.35\r\n"
         u"0.950\t0.031250\t0.010000\t5020.0\t1.21\t1.35\r\n"
         u"1.900\t0.062500\t0.010000\t5060.0\t1.21\t1.35\r\n"},
        {"west",
         {{0.0625, 0.01, 5060.0}, {0.03125, 0.01, 5020.0}, {0.0, 0.01, 5020.0}},
         1.9,
         u"0.000\t0.062500\t0.010000\t5060.0\t-1.21\t1.35\r\n"
         u"0.950\t0.031250\t0.010000\t5020.0\t-1.21\t1.35\r\n"
         u"1.900\t0.000000\t0.010000\t5020.0\t-1.21\t1.35\r\n"},
        {"north",
         {{0.01, 0.0, 5000.0}, {0.01, 0.05, 5020.0}},
         1.5,
         u"0.000\t0.010000\t0.000000\t5000.0\t0.60\t1.35\r\n"
         u"1.500\t0.010000\t0.050000\t5020.0\t0.60\t1.35\r\n"},
        {"south at latitude 10",
         {{0.5, 10.0, 8520.0}, {0.5, 9.9, 8500.0}},
         3.0,
         u"0.000\t0.500000\t10.000000\t8520.0\t-0.60\t1.37\r\n"
         u"3.000\t0.500000\t9.900000\t8500.0\t-0.60\t1.37\r\n"},
        // atan(gradient east * sin 45 + gradient north * cos 45).
        {"north-east",
         {{0.0, 0.0, 5000.0}, {0.05, 0.05, 5020.0}},
         2.1,
         u"0.000\t0.000000\t0.000000\t5000.0\t1.28\t1.35\r\n"
         u"2.100\t0.050000\t0.050000\t5020.0\t1.28\t1.35\r\n"},
    };
    for (const TableCase& c : cases) {
        ElevationProfile profile;
        profile.samples = c.samples;
        profile.length_km = c.length_km;
        EXPECT_EQ(Utf16(ProfileTableText(profile, ByteSpan(PlaneGrid())).c_str()), std::u16string(HEADER) + c.rows)
            << c.name;
    }
}

TEST(ProfileTableText, EmptyProfileGivesNoText)
{
    ElevationProfile profile;
    profile.length_km = 819.8;  // the previous transect's numbers stay behind
    EXPECT_TRUE(ProfileTableText(profile, ByteSpan(FlatGrid())).empty());
}

// While light is on, two columns more: the Sun's elevation with 2 decimals (no minus on a
// value that rounds to zero, as every column) and 1 for lit, 0 for shadow and night. A
// light of another length than the profile's is not the profile's: the six columns then.
TEST(ProfileTableText, LightAddsTheSunsElevationAndWhetherLit)
{
    ElevationProfile profile;
    profile.samples = {{10.0, 20.0, 250.0}, {10.03125, 20.0, 250.0}, {10.0625, 20.0, 250.0}, {10.09375, 20.0, 250.0}};
    profile.length_km = 0.09375 * 4 / 3;
    const std::vector<SampleSun> light = {{12.345, SampleLight::Lit},
                                          {-0.004, SampleLight::Night},
                                          {0.004, SampleLight::Shadow},
                                          {-7.5, SampleLight::Night}};
    const char16_t* rows = u"0.000\t10.000000\t20.000000\t250.0\t0.00\t0.00\t12.35\t1\r\n"
                           u"0.042\t10.031250\t20.000000\t250.0\t0.00\t0.00\t0.00\t0\r\n"
                           u"0.083\t10.062500\t20.000000\t250.0\t0.00\t0.00\t0.00\t0\r\n"
                           u"0.125\t10.093750\t20.000000\t250.0\t0.00\t0.00\t-7.50\t0\r\n";
    const std::u16string light_header = u"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_"
                                        u"slope_deg\tsun_elevation_deg\tsunlit\r\n";
    EXPECT_EQ(Utf16(ProfileTableText(profile, ByteSpan(FlatGrid()), &light).c_str()), light_header + rows);
    EXPECT_EQ(Utf16(PROFILE_TABLE_LIGHT_HEADER) + u"\r\n", light_header);

    const std::wstring plain = ProfileTableText(profile, ByteSpan(FlatGrid()));
    const std::vector<SampleSun> short_light(light.begin(), light.end() - 1);
    EXPECT_EQ(ProfileTableText(profile, ByteSpan(FlatGrid()), &short_light), plain);
    EXPECT_EQ(ProfileTableText(profile, ByteSpan(FlatGrid()), nullptr), plain);
}

// The Earth's two columns after sunlit, then a span's three; each only with the one before,
// and only with an entry for every sample.
TEST(ProfileTableText, EarthAndSpanColumnsFollowTheLight)
{
    ElevationProfile profile;
    profile.samples = {{10.0, 20.0, 250.0}, {10.03125, 20.0, 250.0}};
    profile.length_km = 0.09375 / 3;
    const std::vector<SampleSun> light = {{12.345, SampleLight::Lit}, {-0.004, SampleLight::Night}};
    const std::vector<SampleEarth> earth = {{57.126, EarthView::InView}, {-0.004, EarthView::BelowHorizon}};
    const std::vector<SampleSpanStats> span = {{42.26, 120, 100.0}, {0.0, 8760, 0.04}};
    const std::wstring base = PROFILE_TABLE_LIGHT_HEADER;
    EXPECT_EQ(Utf16(PROFILE_TABLE_EARTH_HEADER), Utf16(base.c_str()) + u"\tearth_elevation_deg\tearth_in_view");
    EXPECT_EQ(Utf16(PROFILE_TABLE_SPAN_HEADER),
              Utf16(PROFILE_TABLE_EARTH_HEADER) + u"\tsunlit_percent\tlongest_dark_h\tearth_in_view_percent");
    const ByteSpan grid(FlatGrid());
    EXPECT_EQ(Utf16(ProfileTableText(profile, grid, &light, &earth).c_str()),
              Utf16(PROFILE_TABLE_EARTH_HEADER) +
                  u"\r\n0.000\t10.000000\t20.000000\t250.0\t0.00\t0.00\t12.35\t1\t57.13\t1\r\n"
                  u"0.031\t10.031250\t20.000000\t250.0\t0.00\t0.00\t0.00\t0\t0.00\t0\r\n");
    EXPECT_EQ(Utf16(ProfileTableText(profile, grid, &light, &earth, &span).c_str()),
              Utf16(PROFILE_TABLE_SPAN_HEADER) +
                  u"\r\n0.000\t10.000000\t20.000000\t250.0\t0.00\t0.00\t12.35\t1\t57.13\t1\t42.3\t120\t100.0\r\n"
                  u"0.031\t10.031250\t20.000000\t250.0\t0.00\t0.00\t0.00\t0\t0.00\t0\t0.0\t8760\t0.0\r\n");
    const std::vector<SampleEarth> short_earth(earth.begin(), earth.end() - 1);
    EXPECT_EQ(ProfileTableText(profile, grid, &light, &short_earth, &span), ProfileTableText(profile, grid, &light));
    EXPECT_EQ(ProfileTableText(profile, grid, nullptr, &earth, &span), ProfileTableText(profile, grid));
}

std::u16string LastDistance(const std::wstring& text)
{
    const std::size_t line = text.rfind(L"\r\n", text.size() - 3) + 2;
    return Utf16(text.substr(line, text.find(L'\t', line) - line).c_str());
}

// length_km * (n - 1) / (n - 1) is not always length_km again (819.8573 with 5761
// samples, 5458.2 with 868), and 923.63250000000005 with 5582 samples would show as
// 923.632 against the status line's 923.633.
TEST(ProfileTableText, LastLineShowsTheLength)
{
    const double lengths_km[] = {
        923.63250000000005, 819.8573, 5458.2, 5458.203, 0.001, 1737.4 * 3.14159265358979323846, 0.0};
    const std::size_t counts[] = {2, 3, 868, 5582, 5761};
    for (const double length_km : lengths_km) {
        for (const std::size_t n : counts) {
            ElevationProfile profile;
            profile.samples.assign(n, ProfileSample{1.0, 2.0, 3.0});
            profile.length_km = length_km;
            wchar_t expected[64];
            const double args[] = {length_km};
            FormatNumbers(expected, 64, L"%.3f", args);
            EXPECT_EQ(LastDistance(ProfileTableText(profile, ByteSpan(FlatGrid()))), Utf16(expected))
                << length_km << " " << n;
        }
    }
}

}  // namespace
