#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "terrain/sun.h"
#include "tests/core/sun_reference_table.h"

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian), by the era method: a second
// way of counting days, apart from the program's table.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

UtcSeconds Utc(std::int64_t y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0)
{
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

double LonDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return std::fabs(d);
}

void ExpectConsistent(const SunPosition& p)
{
    EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0, 1e-12);
    EXPECT_NEAR(std::atan2(p.y, p.x) * 180.0 / 3.14159265358979323846, p.subsolar_lon, 1e-9);
    EXPECT_NEAR(std::asin(p.z) * 180.0 / 3.14159265358979323846, p.subsolar_lat, 1e-9);
    EXPECT_GE(p.subsolar_lon, -180.0);
    EXPECT_LT(p.subsolar_lon, 180.0);
    EXPECT_GE(p.colongitude, 0.0);
    EXPECT_LT(p.colongitude, 360.0);
    EXPECT_LT(LonDifference(p.colongitude, 90.0 - p.subsolar_lon), 1e-9);
}

// Meeus, Astronomical Algorithms (2nd ed.), example 53.a: 1992 April 12, 0h TT. Meeus takes
// the apparent Sun (with the 20" of aberration) and the optical librations of Cassini's laws;
// the program the IAU 2009 rotation model, whose physical librations move the meridian by a
// few hundredths of a degree, and the light-time Sun: they agree to 0.0100 degrees in
// longitude and colongitude and 0.0094 in latitude here, the precision of his figures.
TEST(SunTest, MeeusExample)
{
    const SunPosition p = SunAtTt(2448724.5 - 2451545.0);
    EXPECT_NEAR(p.subsolar_lon, 67.89, 0.012);
    EXPECT_NEAR(p.subsolar_lat, 1.46, 0.012);
    EXPECT_NEAR(p.colongitude, 22.11, 0.012);
    ExpectConsistent(p);
}

// The agreement with the independent reference below, as measured (the worst of its 52
// moments 0.0075 degrees in longitude and 0.00037 in latitude, root mean square 0.0033 and
// 0.00015), with a margin of about a third. Tight enough to fail when the Sun's 2M term or
// any periodic term of the prime meridian W but the smallest (0.0019 degrees, E12) goes missing
// (tried one by one).
constexpr double LON_LIMIT = 0.010;
constexpr double LAT_LIMIT = 0.001;
constexpr double LON_RMS_LIMIT = 0.004;
constexpr double LAT_RMS_LIMIT = 0.0003;

// Against an independent computation (tools/sun/make_sun_reference.py: astropy's ephemeris
// and the IAU 2009 model) at moments over 1900-2100, the ends and the leap-second seams among
// them.
TEST(SunTest, ReferenceMoments)
{
    double worst_lon = 0.0, worst_lat = 0.0, sum_lon = 0.0, sum_lat = 0.0;
    for (const SunReference& r : SUN_REFERENCE) {
        SCOPED_TRACE(r.moment);
        const SunPosition p = SunAt(r.moment);
        const double dlon = LonDifference(p.subsolar_lon, r.lon);
        const double dlat = std::fabs(p.subsolar_lat - r.lat);
        EXPECT_LE(dlon, LON_LIMIT);
        EXPECT_LE(dlat, LAT_LIMIT);
        worst_lon = std::fmax(worst_lon, dlon);
        worst_lat = std::fmax(worst_lat, dlat);
        sum_lon += dlon * dlon;
        sum_lat += dlat * dlat;
        ExpectConsistent(p);
    }
    const double n = static_cast<double>(std::size(SUN_REFERENCE));
    const double rms_lon = std::sqrt(sum_lon / n);
    const double rms_lat = std::sqrt(sum_lat / n);
    EXPECT_LE(rms_lon, LON_RMS_LIMIT);
    EXPECT_LE(rms_lat, LAT_RMS_LIMIT);
    RecordProperty("worst_lon_deg", std::to_string(worst_lon));
    RecordProperty("worst_lat_deg", std::to_string(worst_lat));
    RecordProperty("rms_lon_deg", std::to_string(rms_lon));
    RecordProperty("rms_lat_deg", std::to_string(rms_lat));
}

TEST(SunTest, TableCoversTheRange)
{
    EXPECT_EQ(SUN_REFERENCE[0].moment, MOMENT_FIRST);
    EXPECT_EQ(SUN_REFERENCE[std::size(SUN_REFERENCE) - 1].moment, MOMENT_LAST);
    EXPECT_EQ(MOMENT_FIRST, Utc(1900, 1, 1));
    EXPECT_EQ(MOMENT_LAST, Utc(2100, 12, 31, 23, 59, 59));
}

// TAI - UTC from the first day it held (IERS Bulletin C): the last second before each date
// has one second less.
TEST(SunTest, LeapSeconds)
{
    struct Step {
        int y;
        unsigned m;
        double tai_utc;
    };
    const Step steps[] = {
        {1972, 7, 11}, {1973, 1, 12}, {1974, 1, 13}, {1975, 1, 14}, {1976, 1, 15}, {1977, 1, 16}, {1978, 1, 17},
        {1979, 1, 18}, {1980, 1, 19}, {1981, 7, 20}, {1982, 7, 21}, {1983, 7, 22}, {1985, 7, 23}, {1988, 1, 24},
        {1990, 1, 25}, {1991, 1, 26}, {1992, 7, 27}, {1993, 7, 28}, {1994, 7, 29}, {1996, 1, 30}, {1997, 7, 31},
        {1999, 1, 32}, {2006, 1, 33}, {2009, 1, 34}, {2012, 7, 35}, {2015, 7, 36}, {2017, 1, 37},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y * 100 + static_cast<int>(s.m));
        const UtcSeconds first = Utc(s.y, s.m, 1);
        EXPECT_DOUBLE_EQ(TtMinusUtcSeconds(first), s.tai_utc + 32.184);
        EXPECT_DOUBLE_EQ(TtMinusUtcSeconds(first - 1), s.tai_utc - 1.0 + 32.184);
    }
    EXPECT_DOUBLE_EQ(TtMinusUtcSeconds(Utc(1972, 1, 1)), 42.184);
    EXPECT_DOUBLE_EQ(TtMinusUtcSeconds(Utc(2016, 12, 31, 23, 59, 59)), 68.184);
    EXPECT_DOUBLE_EQ(TtMinusUtcSeconds(Utc(2017, 1, 1)), 69.184);
    // No leap second has been announced since: the last one holds to the end of the range.
    EXPECT_DOUBLE_EQ(TtMinusUtcSeconds(Utc(2026, 12, 18, 12)), 69.184);
    EXPECT_DOUBLE_EQ(TtMinusUtcSeconds(MOMENT_LAST), 69.184);
}

// Before 1972, Delta T (TT - UT1). The observed values (Stephenson and Morrison; the
// Astronomical Almanac's table) at the start of a few years, in seconds.
TEST(SunTest, DeltaTBefore1972)
{
    struct Case {
        int year;
        double delta_t;
    };
    const Case cases[] = {
        {1900, -2.72}, {1910, 10.38}, {1920, 21.16}, {1930, 24.02}, {1940, 24.33},
        {1950, 29.15}, {1960, 33.15}, {1965, 35.73}, {1970, 40.18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_NEAR(TtMinusUtcSeconds(Utc(c.year, 1, 1)), c.delta_t, 0.3);
    }
    // Where the table hands over to the leap seconds, Delta T and TT - UTC nearly meet.
    EXPECT_NEAR(TtMinusUtcSeconds(Utc(1971, 12, 31, 23, 59, 59)), 42.184, 0.2);
}

// SunAt counts the moment in TT: a moment's Sun is SunAtTt of its TT days, so a leap second
// shows as one second of the Moon's turn between two moments a second apart.
TEST(SunTest, MomentIsCountedInTt)
{
    const UtcSeconds moment = Utc(2017, 1, 1);
    const double days = (static_cast<double>(moment - Utc(2000, 1, 1, 12)) + 69.184) / 86400.0;
    const SunPosition a = SunAt(moment);
    const SunPosition b = SunAtTt(days);
    EXPECT_DOUBLE_EQ(a.subsolar_lon, b.subsolar_lon);
    EXPECT_DOUBLE_EQ(a.subsolar_lat, b.subsolar_lat);
    // The subsolar point runs west about half a degree an hour (12.19 degrees a day).
    const SunPosition hour = SunAt(moment + 3600);
    const double drift = a.subsolar_lon - hour.subsolar_lon;
    EXPECT_NEAR(drift, 12.19 / 24.0, 0.05);
    // The leap second before the moment: from the last second of 2016 to it, a second in
    // UTC, the Moon turns as in two, and in one from it to the next second.
    const double leap = SunAt(moment - 1).subsolar_lon - a.subsolar_lon;
    const double plain = a.subsolar_lon - SunAt(moment + 1).subsolar_lon;
    EXPECT_NEAR(plain, 12.19 / 86400.0, 1e-5);
    EXPECT_NEAR(leap, 2.0 * plain, 1e-7);
}

}  // namespace
