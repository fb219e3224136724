// The Sun seen from the Moon's centre, in the Moon's body-fixed frame.
//
// The chain: the moment in UTC becomes TT (leap seconds from 1972, Delta T before); the
// geometric geocentric Sun (Meeus, Astronomical Algorithms, 2nd ed., ch. 25, the solar
// coordinates of low accuracy, the mean longitude and the equation of the centre, without
// nutation and aberration: about 0.01 degrees) and the
// geocentric Moon (the main terms of ELP-2000/82 as Meeus ch. 47 tabulates them) give the Sun
// from the Moon in the mean ecliptic and equinox of date; the mean obliquity and the IAU 1976
// precession bring it to the J2000 equator (the ICRF within 0.02"), and the IAU 2009 rotation
// model of the Moon (WGCCRE, Archinal et al. 2011, with its periodic terms E1 ... E13) turns
// it into the body-fixed frame. The Moon's position enters only through the parallax of the
// Sun, at most 0.15 degrees, so the truncated lunar series costs under 0.001 degrees.
//
// Light time: the direction is that of the Sun where it was when the light that reaches the
// Moon at the moment left it, about 499 s earlier, in the solar system's inertial frame. The
// Sun moves there by less than 15 m/s (the pull of Jupiter and Saturn), under 8 km in 499 s:
// 3e-6 degrees seen from the Moon, so the Sun's geometric position at the moment is its
// light-time position. What is left out on purpose is the aberration of the moving Moon (about
// 20"), which would make it the apparent Sun instead.
#include "terrain/sun.h"

#include <cmath>
#include <cstddef>

#include "terrain/datasets.h"
#include "terrain/sphere.h"

namespace {

constexpr double DAY_SECONDS = static_cast<double>(SECONDS_PER_DAY);
constexpr UtcSeconds J2000_UNIX = 946728000;  // 2000-01-01 12:00:00, the epoch counted in UTC seconds
constexpr double KM_PER_AU = 149597870.7;

// The days at which TAI - UTC grew by a second, as days since 1970-01-01 (the leap second
// was the last second of the day before). TAI - UTC was 10 s from 1972-01-01 on.
constexpr std::int64_t LEAP_DAYS[] = {
    912,    // 1972-07-01
    1096,   // 1973-01-01
    1461,   // 1974-01-01
    1826,   // 1975-01-01
    2191,   // 1976-01-01
    2557,   // 1977-01-01
    2922,   // 1978-01-01
    3287,   // 1979-01-01
    3652,   // 1980-01-01
    4199,   // 1981-07-01
    4564,   // 1982-07-01
    4929,   // 1983-07-01
    5660,   // 1985-07-01
    6574,   // 1988-01-01
    7305,   // 1990-01-01
    7670,   // 1991-01-01
    8217,   // 1992-07-01
    8582,   // 1993-07-01
    8947,   // 1994-07-01
    9496,   // 1996-01-01
    10043,  // 1997-07-01
    10592,  // 1999-01-01
    13149,  // 2006-01-01
    14245,  // 2009-01-01
    15522,  // 2012-07-01
    16617,  // 2015-07-01
    17167,  // 2017-01-01
};
constexpr std::int64_t UTC_START_DAY = 730;  // 1972-01-01

double SinDeg(double degrees)
{
    return std::sin(DegToRad(degrees));
}

double CosDeg(double degrees)
{
    return std::cos(DegToRad(degrees));
}

// Delta T = TT - UT1 in seconds before 1972, from the polynomials of Espenak and Meeus (Five
// Millennium Canon of Solar Eclipses, NASA/TP-2006-214141, and the NASA eclipse web site's
// "Polynomial expressions for Delta T"), year as a decimal year.
double DeltaTBefore1972(double y)
{
    if (y < 1920.0) {
        const double t = y - 1900.0;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 + t * -0.000197)));
    }
    if (y < 1941.0) {
        const double t = y - 1920.0;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    if (y < 1961.0) {
        const double t = y - 1950.0;
        return 29.07 + t * (0.407 + t * (-1.0 / 233.0 + t / 2547.0));
    }
    const double t = y - 1975.0;
    return 45.45 + t * (1.067 + t * (-1.0 / 260.0 - t / 718.0));
}

struct Term4 {
    signed char d, m, mp, f;
    double a;  // coefficient of the sine (or cosine), 1e-6 degrees or 1e-3 km
};

// Meeus table 47.A: the longitude (sine) terms above 2000e-6 degrees and the distance
// (cosine) terms above 2 km; the rest moves the Sun seen from the Moon by less than 1e-5
// degrees, and the Earth's distance from the Moon (terrain/earth.cpp) by a few km.
constexpr Term4 MOON_LONGITUDE[] = {
    {0, 0, 1, 0, 6288774}, {2, 0, -1, 0, 1274027}, {2, 0, 0, 0, 658314},  {0, 0, 2, 0, 213618}, {0, 1, 0, 0, -185116},
    {0, 0, 0, 2, -114332}, {2, 0, -2, 0, 58793},   {2, -1, -1, 0, 57066}, {2, 0, 1, 0, 53322},  {2, -1, 0, 0, 45758},
    {0, 1, -1, 0, -40923}, {1, 0, 0, 0, -34720},   {0, 1, 1, 0, -30383},  {2, 0, 0, -2, 15327}, {0, 0, 1, 2, -12528},
    {0, 0, 1, -2, 10980},  {4, 0, -1, 0, 10675},   {0, 0, 3, 0, 10034},   {4, 0, -2, 0, 8548},  {2, 1, -1, 0, -7888},
    {2, 1, 0, 0, -6766},   {1, 0, -1, 0, -5163},   {1, 1, 0, 0, 4987},    {2, -1, 1, 0, 4036},  {2, 0, 2, 0, 3994},
    {4, 0, 0, 0, 3861},    {2, 0, -3, 0, 3665},    {0, 1, -2, 0, -2689},  {2, 0, -1, 2, -2602}, {2, -1, -2, 0, 2390},
    {1, 0, 1, 0, -2348},   {2, -2, 0, 0, 2236},
};
constexpr Term4 MOON_DISTANCE[] = {
    {0, 0, 1, 0, -20905355}, {2, 0, -1, 0, -3699111}, {2, 0, 0, 0, -2955968}, {0, 0, 2, 0, -569925},
    {0, 1, 0, 0, 48888},     {0, 0, 0, 2, -3149},     {2, 0, -2, 0, 246158},  {2, -1, -1, 0, -152138},
    {2, 0, 1, 0, -170733},   {2, -1, 0, 0, -204586},  {0, 1, -1, 0, -129620}, {1, 0, 0, 0, 108743},
    {0, 1, 1, 0, 104755},    {2, 0, 0, -2, 10321},    {0, 0, 1, -2, 79661},   {4, 0, -1, 0, -34782},
    {0, 0, 3, 0, -23210},    {4, 0, -2, 0, -21636},   {2, 1, -1, 0, 24208},   {2, 1, 0, 0, 30824},
    {1, 0, -1, 0, -8379},    {1, 1, 0, 0, -16675},    {2, -1, 1, 0, -12831},  {2, 0, 2, 0, -10445},
    {4, 0, 0, 0, -11650},    {2, 0, -3, 0, 14403},    {0, 1, -2, 0, -7003},   {2, -1, -2, 0, 10056},
    {1, 0, 1, 0, 6322},      {2, -2, 0, 0, -9884},    {0, 1, 2, 0, 5751},     {2, -2, -1, 0, -4950},
    {2, 0, 1, -2, 4130},     {4, -1, -1, 0, -3958},   {3, 0, -1, 0, 3258},    {2, 1, 1, 0, 2616},
    {0, 2, -1, 0, -2117},    {2, 2, -1, 0, 2354},     {0, 0, 2, -2, -4421},   {2, 0, -1, -2, 8752},
};
// Meeus table 47.B, the latitude terms above 2000e-6 degrees.
constexpr Term4 MOON_LATITUDE[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237}, {2, 0, -1, 1, 55413},
    {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},  {0, 0, 2, 1, 17198},   {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},
    {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324}, {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},
};

struct MoonArguments {
    double d, m, mp, f, e;
};

double TermAngle(const Term4& t, const MoonArguments& a)
{
    return t.d * a.d + t.m * a.m + t.mp * a.mp + t.f * a.f;
}

double EccentricityFactor(const Term4& t, const MoonArguments& a)
{
    return t.m == 0 ? 1.0 : (t.m == 1 || t.m == -1) ? a.e : a.e * a.e;
}

// The geocentric Moon in km, mean ecliptic and equinox of date.
Vec3 GeocentricMoon(double T)
{
    const double lp = 218.3164477 + T * (481267.88123421 + T * (-0.0015786 + T * (1.0 / 538841.0 - T / 65194000.0)));
    MoonArguments a = {};
    a.d = 297.8501921 + T * (445267.1114034 + T * (-0.0018819 + T * (1.0 / 545868.0 - T / 113065000.0)));
    a.m = 357.5291092 + T * (35999.0502909 + T * (-0.0001536 + T / 24490000.0));
    a.mp = 134.9633964 + T * (477198.8675055 + T * (0.0087414 + T * (1.0 / 69699.0 - T / 14712000.0)));
    a.f = 93.2720950 + T * (483202.0175233 + T * (-0.0036539 + T * (-1.0 / 3526000.0 + T / 863310000.0)));
    a.e = 1.0 - T * (0.002516 + T * 0.0000074);
    const double a1 = 119.75 + 131.849 * T;
    const double a2 = 53.09 + 479264.290 * T;
    const double a3 = 313.45 + 481266.484 * T;

    double sl = 3958.0 * SinDeg(a1) + 1962.0 * SinDeg(lp - a.f) + 318.0 * SinDeg(a2);
    for (const Term4& t : MOON_LONGITUDE)
        sl += t.a * EccentricityFactor(t, a) * SinDeg(TermAngle(t, a));
    double sr = 0.0;
    for (const Term4& t : MOON_DISTANCE)
        sr += t.a * EccentricityFactor(t, a) * CosDeg(TermAngle(t, a));
    double sb = -2235.0 * SinDeg(lp) + 382.0 * SinDeg(a3) + 175.0 * SinDeg(a1 - a.f) + 175.0 * SinDeg(a1 + a.f) +
                127.0 * SinDeg(lp - a.mp) - 115.0 * SinDeg(lp + a.mp);
    for (const Term4& t : MOON_LATITUDE)
        sb += t.a * EccentricityFactor(t, a) * SinDeg(TermAngle(t, a));

    const double lon = DegToRad(lp + sl / 1e6);
    const double lat = DegToRad(sb / 1e6);
    const double dist = 385000.56 + sr / 1000.0;
    return {dist * std::cos(lat) * std::cos(lon), dist * std::cos(lat) * std::sin(lon), dist * std::sin(lat)};
}

// The geometric geocentric Sun in km, mean ecliptic and equinox of date (its latitude, under
// 1", taken as 0).
Vec3 GeocentricSun(double T)
{
    const double l0 = 280.46646 + T * (36000.76983 + T * 0.0003032);
    const double m = 357.52911 + T * (35999.05029 - T * 0.0001537);
    const double e = 0.016708634 - T * (0.000042037 + T * 0.0000001267);
    const double c = (1.914602 - T * (0.004817 + T * 0.000014)) * SinDeg(m) +
                     (0.019993 - T * 0.000101) * SinDeg(2 * m) + 0.000289 * SinDeg(3 * m);
    const double lon = DegToRad(l0 + c);
    const double v = m + c;
    const double r = 1.000001018 * (1.0 - e * e) / (1.0 + e * CosDeg(v)) * KM_PER_AU;
    return {r * std::cos(lon), r * std::sin(lon), 0.0};
}

// From the mean ecliptic and equinox of date to the mean equator and equinox of J2000.
Vec3 EclipticOfDateToJ2000(Vec3 v, double T)
{
    // Mean obliquity of date (IAU 1976), then the equator of date.
    const double eps = DegToRad(23.439291111 - T * (46.8150 + T * (0.00059 - T * 0.001813)) / 3600.0);
    const double ce = std::cos(eps);
    const double se = std::sin(eps);
    const Vec3 q = {v.x, ce * v.y - se * v.z, se * v.y + ce * v.z};
    // The IAU 1976 precession (Lieske et al. 1977) from J2000 to the date is
    // Rz(-z) Ry(theta) Rz(-zeta); its transpose goes back.
    const double zeta = DegToRad(T * (2306.2181 + T * (0.30188 + T * 0.017998)) / 3600.0);
    const double z = DegToRad(T * (2306.2181 + T * (1.09468 + T * 0.018203)) / 3600.0);
    const double theta = DegToRad(T * (2004.3109 - T * (0.42665 + T * 0.041833)) / 3600.0);
    const double cz = std::cos(zeta), sz = std::sin(zeta);
    const double cZ = std::cos(z), sZ = std::sin(z);
    const double ct = std::cos(theta), st = std::sin(theta);
    const double p11 = cz * cZ * ct - sz * sZ, p12 = -sz * cZ * ct - cz * sZ, p13 = -cZ * st;
    const double p21 = cz * sZ * ct + sz * cZ, p22 = -sz * sZ * ct + cz * cZ, p23 = -sZ * st;
    const double p31 = cz * st, p32 = -sz * st, p33 = ct;
    return {p11 * q.x + p21 * q.y + p31 * q.z, p12 * q.x + p22 * q.y + p32 * q.z, p13 * q.x + p23 * q.y + p33 * q.z};
}

// The IAU 2009 orientation of the Moon: from ICRF vectors to the body-fixed frame.
Vec3 IcrfToMoonFixed(Vec3 v, double d)
{
    const double T = d / 36525.0;
    const double e1 = 125.045 - 0.0529921 * d;
    const double e2 = 250.089 - 0.1059842 * d;
    const double e3 = 260.008 + 13.0120009 * d;
    const double e4 = 176.625 + 13.3407154 * d;
    const double e5 = 357.529 + 0.9856003 * d;
    const double e6 = 311.589 + 26.4057084 * d;
    const double e7 = 134.963 + 13.0649930 * d;
    const double e8 = 276.617 + 0.3287146 * d;
    const double e9 = 34.226 + 1.7484877 * d;
    const double e10 = 15.134 - 0.1589763 * d;
    const double e11 = 119.743 + 0.0036096 * d;
    const double e12 = 239.961 + 0.1643573 * d;
    const double e13 = 25.053 + 12.9590088 * d;
    const double alpha = 269.9949 + 0.0031 * T - 3.8787 * SinDeg(e1) - 0.1204 * SinDeg(e2) + 0.0700 * SinDeg(e3) -
                         0.0172 * SinDeg(e4) + 0.0072 * SinDeg(e6) - 0.0052 * SinDeg(e10) + 0.0043 * SinDeg(e13);
    const double delta = 66.5392 + 0.0130 * T + 1.5419 * CosDeg(e1) + 0.0239 * CosDeg(e2) - 0.0278 * CosDeg(e3) +
                         0.0068 * CosDeg(e4) - 0.0029 * CosDeg(e6) + 0.0009 * CosDeg(e7) + 0.0008 * CosDeg(e10) -
                         0.0009 * CosDeg(e13);
    // W's rate times d is large: the whole turns are taken out before the angle is used.
    const double w = std::fmod(38.3213 + 13.17635815 * d - 1.4e-12 * d * d, 360.0) + 3.5610 * SinDeg(e1) +
                     0.1208 * SinDeg(e2) - 0.0642 * SinDeg(e3) + 0.0158 * SinDeg(e4) + 0.0252 * SinDeg(e5) -
                     0.0066 * SinDeg(e6) - 0.0047 * SinDeg(e7) - 0.0046 * SinDeg(e8) + 0.0028 * SinDeg(e9) +
                     0.0052 * SinDeg(e10) + 0.0040 * SinDeg(e11) + 0.0019 * SinDeg(e12) - 0.0044 * SinDeg(e13);
    // The pole, the ascending node Q of the Moon's equator on the ICRF equator (at alpha + 90)
    // and the prime meridian W from Q along the equator.
    const double ca = CosDeg(alpha), sa = SinDeg(alpha);
    const double cd = CosDeg(delta), sd = SinDeg(delta);
    const Vec3 pole = {cd * ca, cd * sa, sd};
    const Vec3 node = {-sa, ca, 0.0};
    const Vec3 m = Cross(pole, node);
    const double cw = CosDeg(w), sw = SinDeg(w);
    const Vec3 x = {cw * node.x + sw * m.x, cw * node.y + sw * m.y, cw * node.z + sw * m.z};
    const Vec3 y = {cw * m.x - sw * node.x, cw * m.y - sw * node.y, cw * m.z - sw * node.z};
    return {Dot(v, x), Dot(v, y), Dot(v, pole)};
}

}  // namespace

void EarthFromMoonKm(double days_tt, double& x, double& y, double& z)
{
    const double T = days_tt / 36525.0;
    const Vec3 moon = GeocentricMoon(T);
    const Vec3 b = IcrfToMoonFixed(EclipticOfDateToJ2000({-moon.x, -moon.y, -moon.z}, T), days_tt);
    x = b.x;
    y = b.y;
    z = b.z;
}

double TtMinusUtcSeconds(UtcSeconds moment)
{
    const std::int64_t day = FloorDiv(moment, SECONDS_PER_DAY);
    if (day >= UTC_START_DAY) {
        double tai_utc = 10.0;
        for (const std::int64_t leap : LEAP_DAYS)
            if (day >= leap)
                tai_utc += 1.0;
        return tai_utc + 32.184;
    }
    // The decimal year, near enough for a polynomial that changes by a few seconds a decade.
    const double year = 1970.0 + static_cast<double>(moment) / (365.2425 * DAY_SECONDS);
    return DeltaTBefore1972(year);
}

SunPosition SunAtTt(double days_tt)
{
    // TDB - TT stays under 2 ms, 2e-5 degrees of the Moon's turn: TT serves as TDB.
    const double T = days_tt / 36525.0;
    const Vec3 sun = GeocentricSun(T);
    const Vec3 moon = GeocentricMoon(T);
    const Vec3 from_moon = EclipticOfDateToJ2000({sun.x - moon.x, sun.y - moon.y, sun.z - moon.z}, T);
    const Vec3 b = IcrfToMoonFixed(from_moon, days_tt);
    const double n = Length(b);
    SunPosition p = {};
    p.x = b.x / n;
    p.y = b.y / n;
    p.z = b.z / n;
    p.subsolar_lon = WrapLongitude(RadToDeg(std::atan2(p.y, p.x)));
    p.subsolar_lat = RadToDeg(std::atan2(p.z, std::hypot(p.x, p.y)));
    double colongitude = 90.0 - p.subsolar_lon;  // (-90, 270]
    if (colongitude < 0.0)
        colongitude += 360.0;
    p.colongitude = colongitude;
    return p;
}

double DaysTtAt(UtcSeconds moment)
{
    return (static_cast<double>(moment - J2000_UNIX) + TtMinusUtcSeconds(moment)) / DAY_SECONDS;
}

SunPosition SunAt(UtcSeconds moment)
{
    return SunAtTt(DaysTtAt(moment));
}
