#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "terrain/earth.h"
#include "tests/core/earth_reference_table.h"

namespace {

double LonDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return std::fabs(d);
}

constexpr double DEG = 180.0 / 3.14159265358979323846;

void ExpectConsistent(const EarthPosition& e)
{
    EXPECT_NEAR(std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z), e.distance_km, 1e-6);
    EXPECT_NEAR(std::atan2(e.y, e.x) * DEG, e.sub_lon, 1e-9);
    EXPECT_NEAR(std::asin(e.z / e.distance_km) * DEG, e.sub_lat, 1e-9);
    EXPECT_GE(e.sub_lon, -180.0);
    EXPECT_LT(e.sub_lon, 180.0);
}

// Meeus, Astronomical Algorithms (2nd ed.), example 53.a (and 47.a for the distance): 1992
// April 12, 0h TT, total librations l = -1.23 and b = +4.20 degrees, 368,409.7 km. The book's
// librations follow Cassini's laws with the physical librations of its own theory; the IAU 2009
// frame differs from them by about 0.02 degrees in b.
TEST(EarthTest, MeeusExample)
{
    const EarthPosition e = EarthAtTt(2448724.5 - 2451545.0);
    EXPECT_NEAR(e.sub_lon, -1.23, 0.005);
    EXPECT_NEAR(e.sub_lat, 4.20, 0.03);
    // The series leaves out the terms under 2 km; Meeus's example sums all of table 47.A.
    EXPECT_NEAR(e.distance_km, 368409.7, 6.0);
    ExpectConsistent(e);
    RecordProperty("l", std::to_string(e.sub_lon));
    RecordProperty("b", std::to_string(e.sub_lat));
    RecordProperty("distance_km", std::to_string(e.distance_km));
}

// Against an independent computation (tools/sun/make_sun_reference.py: astropy's ephemeris and
// the IAU 2009 model) at moments over 1900-2100. Within what the truncated series measures
// (0.011 and 0.019 degrees, 7.4 km), tighter than asked for (0.05 degrees, 20 km).
TEST(EarthTest, ReferenceMoments)
{
    double worst_lon = 0.0, worst_lat = 0.0, worst_km = 0.0;
    for (const EarthReference& r : EARTH_REFERENCE) {
        SCOPED_TRACE(r.moment);
        const EarthPosition e = EarthAt(r.moment);
        const double dlon = LonDifference(e.sub_lon, r.lon);
        const double dlat = std::fabs(e.sub_lat - r.lat);
        const double dkm = std::fabs(e.distance_km - r.distance_km);
        EXPECT_LE(dlon, 0.015);
        EXPECT_LE(dlat, 0.025);
        EXPECT_LE(dkm, 9.0);
        worst_lon = std::fmax(worst_lon, dlon);
        worst_lat = std::fmax(worst_lat, dlat);
        worst_km = std::fmax(worst_km, dkm);
        ExpectConsistent(e);
    }
    RecordProperty("worst_lon_deg", std::to_string(worst_lon));
    RecordProperty("worst_lat_deg", std::to_string(worst_lat));
    RecordProperty("worst_km", std::to_string(worst_km));
}

TEST(EarthTest, TableCoversTheRange)
{
    EXPECT_EQ(EARTH_REFERENCE[0].moment, MOMENT_FIRST);
    EXPECT_EQ(EARTH_REFERENCE[std::size(EARTH_REFERENCE) - 1].moment, MOMENT_LAST);
}

}  // namespace
