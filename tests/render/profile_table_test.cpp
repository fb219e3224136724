#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "render/number_format.h"
#include "render/profile_table.h"
#include "utf16.h"

namespace {

const char16_t HEADER[] = u"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\r\n";

struct TableCase {
    const char* name;
    std::vector<ProfileSample> samples;
    double length_km;
    const char16_t* rows;  // the text after the header
};

// Whole texts, so that a field in the wrong column, a wrong precision, a slope in the
// wrong unit or sign, or a missing line end shows.
TEST(ProfileTableText, WritesEverySampleAsOneLine)
{
    const TableCase cases[] = {
        {"two samples",
         {{-18.0, 7.0, -1502.5}, {9.0, 4.0, -980.0}},
         819.8573,
         u"0.000\t-18.000000\t7.000000\t-1502.5\t\r\n"
         u"819.857\t9.000000\t4.000000\t-980.0\t0.04\r\n"},
        {"flat stretch",
         {{10.0, 20.0, 250.0}, {10.03125, 20.0, 250.0}, {10.0625, 20.0, 250.0}},
         0.09375,
         u"0.000\t10.000000\t20.000000\t250.0\t\r\n"
         u"0.047\t10.031250\t20.000000\t250.0\t0.00\r\n"
         u"0.094\t10.062500\t20.000000\t250.0\t0.00\r\n"},
        // A rise of 100 m over 1000 m is 5.71 degrees; over 1 km taken as 1 it would be
        // 89.43, in radians 0.10, as run over rise 84.29.
        // 3.0225 * 1 / 3 is 1.0075 (1.00750000000000006 in binary), but 3.0225 * (1 / 3)
        // is 1.00749999999999984: the hover text's order shows.
        {"distance multiplied before the division",
         {{0.0, 0.0, 7.0}, {0.03, 0.0, 7.0}, {0.06, 0.0, 7.0}, {0.09, 0.0, 7.0}},
         3.0225,
         u"0.000\t0.000000\t0.000000\t7.0\t\r\n"
         u"1.008\t0.030000\t0.000000\t7.0\t0.00\r\n"
         u"2.015\t0.060000\t0.000000\t7.0\t0.00\r\n"
         u"3.022\t0.090000\t0.000000\t7.0\t0.00\r\n"},
        {"climb then descent",
         {{0.0, 0.0, 0.0}, {0.5, 0.0, 100.0}, {1.0, 0.0, 50.0}},
         2.0,
         u"0.000\t0.000000\t0.000000\t0.0\t\r\n"
         u"1.000\t0.500000\t0.000000\t100.0\t5.71\r\n"
         u"2.000\t1.000000\t0.000000\t50.0\t-2.86\r\n"},
        {"negative elevations and coordinates",
         {{-179.25, -89.5, -8981.5}, {-178.000001, -88.75, -9000.04}, {-177.5, -88.0, -8950.0}},
         1.25,
         u"0.000\t-179.250000\t-89.500000\t-8981.5\t\r\n"
         u"0.625\t-178.000001\t-88.750000\t-9000.0\t-1.70\r\n"
         u"1.250\t-177.500000\t-88.000000\t-8950.0\t4.58\r\n"},
        // Tiny negative values would read "-0.000000", "-0.0" and "-0.00"; -0.05 still
        // keeps its sign.
        {"values that round to zero",
         {{-0.0000001, -0.0, -0.01}, {0.25e-6, 0.0, -0.04}, {-0.0, 0.5, -0.5}},
         1.0,
         u"0.000\t0.000000\t0.000000\t0.0\t\r\n"
         u"0.500\t0.000000\t0.000000\t0.0\t0.00\r\n"
         u"1.000\t0.000000\t0.500000\t-0.5\t-0.05\r\n"},
        // From a point to itself there is no run to measure a slope over.
        {"zero-length path",
         {{12.5, -3.25, 1500.0}, {12.5, -3.25, 1500.0}},
         0.0,
         u"0.000\t12.500000\t-3.250000\t1500.0\t\r\n"
         u"0.000\t12.500000\t-3.250000\t1500.0\t\r\n"},
        // A step without length between two different heights (the ends of a path at the
        // pole, given in two longitudes) is not a vertical wall either.
        {"zero-length step with a rise",
         {{0.0, 90.0, 100.0}, {90.0, 90.0, 120.0}},
         0.0,
         u"0.000\t0.000000\t90.000000\t100.0\t\r\n"
         u"0.000\t90.000000\t90.000000\t120.0\t\r\n"},
    };
    for (const TableCase& c : cases) {
        ElevationProfile profile;
        profile.samples = c.samples;
        profile.length_km = c.length_km;
        EXPECT_EQ(Utf16(ProfileTableText(profile).c_str()), std::u16string(HEADER) + c.rows) << c.name;
    }
}

TEST(ProfileTableText, EmptyProfileGivesNoText)
{
    ElevationProfile profile;
    profile.length_km = 819.8;  // the previous transect's numbers stay behind
    EXPECT_TRUE(ProfileTableText(profile).empty());
}

std::u16string LastDistance(const std::wstring& text)
{
    const std::size_t line = text.rfind(L"\r\n", text.size() - 3) + 2;
    return Utf16(text.substr(line, text.find(L'\t', line) - line).c_str());
}

// length_km * (n - 1) / (n - 1) is not always length_km again (819.8573 with 5761
// samples, 5458.2 with 868), but it never moves the third decimal.
TEST(ProfileTableText, LastLineShowsTheLength)
{
    const double lengths_km[] = {819.8573, 5458.2, 5458.203, 0.001, 1737.4 * 3.14159265358979323846, 0.0};
    const std::size_t counts[] = {2, 3, 868, 5761};
    for (const double length_km : lengths_km) {
        for (const std::size_t n : counts) {
            ElevationProfile profile;
            profile.samples.assign(n, ProfileSample{1.0, 2.0, 3.0});
            profile.length_km = length_km;
            wchar_t expected[64];
            const double args[] = {length_km};
            FormatNumbers(expected, 64, L"%.3f", args);
            EXPECT_EQ(LastDistance(ProfileTableText(profile)), Utf16(expected)) << length_km << " " << n;
        }
    }
}

}  // namespace
