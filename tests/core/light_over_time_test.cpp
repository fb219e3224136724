#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "terrain/civil_time.h"
#include "terrain/light_over_time.h"
#include "terrain/sphere.h"
#include "terrain/sunlight_bound.h"
#include "terrain/transect.h"
#include "tests/support/sun_terrain.h"

namespace {

constexpr double RAD = 3.14159265358979323846 / 180.0;

// The real grid where the build made it (the polar cells and craters the issue is about),
// else the synthetic one.
ByteSpan Grid()
{
    const std::vector<std::uint8_t>* real = RealElevationBlock();
    return real ? ByteSpan(*real) : ByteSpan(FeatureElevationBlock());
}

const ElevationMaxima& Maxima()
{
    static const ElevationMaxima maxima = [] {
        ElevationMaxima m;
        BuildElevationMaxima(Grid(), m);
        return m;
    }();
    return maxima;
}

double Top()
{
    return DecodeElevation(Maxima().highest);
}

ProfileSample SampleAt(double lon, double lat)
{
    return {lon, lat, ElevationAt(Grid(), lon, lat)};
}

ElevationProfile Transect(GeoPoint a, GeoPoint b)
{
    ElevationProfile profile;
    SampleTransect(profile, a, b, TerrainData{ByteSpan(), Grid()});
    return profile;
}

void ExpectSameEarth(const SampleEarth& a, const SampleEarth& b)
{
    EXPECT_EQ(a.elevation_deg, b.elevation_deg);
    EXPECT_EQ(a.view, b.view);
}

// The Earth's elevation includes the parallax: at the sub-Earth point it stands at the
// zenith, and a quarter of the way round the Moon it is as far below the horizon as the
// Moon's radius seen from the Earth.
TEST(LightOverTimeTest, EarthElevationHasTheParallax)
{
    const EarthPosition earth = EarthAt(1797595200);
    const SampleEarth overhead = SampleEarthFast(earth, {earth.sub_lon, earth.sub_lat, 0.0}, Maxima(), Top());
    EXPECT_NEAR(overhead.elevation_deg, 90.0, 1e-5);
    // 90 degrees from the sub-Earth point along its meridian.
    const double lat = earth.sub_lat - 90.0;
    const SampleEarth limb = SampleEarthFast(earth, {earth.sub_lon, lat, 0.0}, Maxima(), Top());
    const double expected = -std::asin(LUNAR_RADIUS_KM / std::hypot(earth.distance_km, LUNAR_RADIUS_KM)) / RAD;
    EXPECT_NEAR(limb.elevation_deg, expected, 1e-9);
    EXPECT_LT(limb.elevation_deg, -0.25);
}

// The Earth's march against the plain one, sample for sample: across the near side's limb
// (where the Earth grazes the horizon) and near both poles, at several moments.
TEST(LightOverTimeTest, ProfileEarthMatchesPlain)
{
    const UtcSeconds moments[] = {1797595200, 1500000000, 1700000000};
    int in_view = 0, hidden = 0, below = 0;
    for (const UtcSeconds moment : moments) {
        const EarthPosition earth = EarthAt(moment);
        const ElevationProfile profiles[] = {
            Transect({earth.sub_lon + 86.0, -20.0}, {earth.sub_lon + 94.0, 20.0}),
            Transect({-150.0, -88.5}, {40.0, -89.0}),
            Transect({10.0, 87.0}, {-170.0, 88.5}),
        };
        for (const ElevationProfile& profile : profiles) {
            std::vector<SampleEarth> fast;
            ComputeProfileEarth(profile, earth, Maxima(), Top(), fast);
            ASSERT_EQ(fast.size(), profile.samples.size());
            // Every fourth sample: the plain march is slow under the sanitizers.
            for (std::size_t i = 0; i < profile.samples.size(); i += 4) {
                SCOPED_TRACE(i);
                const ProfileSample& s = profile.samples[i];
                const SampleEarth plain = SampleEarthPlain(earth, s, Grid(), Top());
                ExpectSameEarth(fast[i], plain);
                // The definition from its parts: the direction from P and the ray's verdict.
                const Vec3 u = UnitVector({s.lon, s.lat});
                const double r = LUNAR_RADIUS_KM + s.elevation_m / 1000.0;
                const Vec3 p = {r * u.x, r * u.y, r * u.z};
                const Vec3 w = {earth.x - p.x, earth.y - p.y, earth.z - p.z};
                const double n = Length(w);
                const Vec3 d = {w.x / n, w.y / n, w.z / n};
                const double e = std::asin(Dot(d, u)) / RAD;
                EXPECT_NEAR(plain.elevation_deg, e, 1e-12);
                const EarthView view = RayClearsTerrainPlain(p, d, Grid(), Top()) ? EarthView::InView
                                       : e > 0.0                                  ? EarthView::HiddenByTerrain
                                                                                  : EarthView::BelowHorizon;
                EXPECT_EQ(plain.view, view);
                ExpectSameEarth(SampleEarthFast(earth, s, Maxima(), Top()), plain);
                in_view += plain.view == EarthView::InView;
                hidden += plain.view == EarthView::HiddenByTerrain;
                below += plain.view == EarthView::BelowHorizon;
            }
        }
    }
    // The profiles meet all three cases.
    EXPECT_GT(in_view, 0);
    EXPECT_GT(hidden, 0);
    EXPECT_GT(below, 0);
}

// The ray that starts from a witness, a step that blocked a nearby ray, gives the same answer
// whatever the witness: rays toward the Sun and the Earth from polar cells, hour after hour,
// with the witness the march leaves and with arbitrary ones.
TEST(LightOverTimeTest, WitnessChangesNoAnswer)
{
    std::mt19937 rng(35);
    std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-90.0, -87.0);
    std::uniform_int_distribution<std::int64_t> step(0, 400);
    int blocked = 0, clear = 0;
    for (int i = 0; i < 12; ++i) {
        const ProfileSample sample = SampleAt(lon(rng), lat(rng));
        const Vec3 u = UnitVector({sample.lon, sample.lat});
        const double r = LUNAR_RADIUS_KM + sample.elevation_m / 1000.0;
        const Vec3 p = {r * u.x, r * u.y, r * u.z};
        std::int64_t kept = 0;
        for (int h = 0; h < 24; ++h) {
            const UtcSeconds t = 1797595200 + h * 3600;
            const SunPosition sun = SunAt(t);
            const EarthPosition earth = EarthAt(t);
            const double n = std::hypot(earth.x - p.x, earth.y - p.y, earth.z - p.z);
            const Vec3 dirs[] = {{sun.x, sun.y, sun.z},
                                 {(earth.x - p.x) / n, (earth.y - p.y) / n, (earth.z - p.z) / n}};
            for (const Vec3& d : dirs) {
                const bool expected = RayClearsTerrain(p, d, Maxima(), Top());
                EXPECT_EQ(RayClearsTerrainFrom(p, d, Maxima(), Top(), kept), expected);
                std::int64_t any = step(rng);
                EXPECT_EQ(RayClearsTerrainFrom(p, d, Maxima(), Top(), any), expected);
                blocked += !expected;
                clear += expected;
            }
        }
    }
    EXPECT_GT(blocked, 0);
    EXPECT_GT(clear, 0);
}

struct Place {
    const char* name;
    double lon, lat;
};

// A crater floor, a rim near the south pole lit through the southern summer, a mare point on
// the equator.
const Place PLACES[] = {{"crater", -11.36, -43.31}, {"polar rim", -137.49, -89.46}, {"equator", 0.0, 0.0}};

TEST(LightOverTimeTest, NextChangeMatchesPlain)
{
    const UtcSeconds moments[] = {1797595200, 1797595200 + 11 * 86400 + 37 * 60, 1600000020};
    int found = 0, none = 0;
    for (const Place& place : PLACES) {
        const ProfileSample sample = SampleAt(place.lon, place.lat);
        for (const UtcSeconds from : moments)
            for (const int direction : {1, -1}) {
                SCOPED_TRACE(testing::Message() << place.name << " " << from << " " << direction);
                UtcSeconds plain_out = -1, fast_out = -2;
                bool plain_lit = false, fast_lit = true;
                const bool plain = NextLightChangePlain(sample, from, direction, Grid(), Top(), plain_out, plain_lit);
                const bool fast = NextLightChange(sample, from, direction, Maxima(), Top(), fast_out, fast_lit);
                ASSERT_EQ(fast, plain);
                if (!plain) {
                    ++none;
                    continue;
                }
                ++found;
                EXPECT_EQ(fast_out, plain_out);
                EXPECT_EQ(fast_lit, plain_lit);
                // The definition: whole minutes from the moment, within 30 days, the light there
                // what the search says and different from the moment's, the minute before the
                // same as the moment's.
                const UtcSeconds offset = (plain_out - from) * direction;
                EXPECT_GT(offset, 0);
                EXPECT_LE(offset, 720 * 3600);
                EXPECT_EQ(offset % 60, 0);
                const bool lit_from = SampleLitPlain(sample, from, Grid(), Top());
                EXPECT_NE(plain_lit, lit_from);
                EXPECT_EQ(SampleLitPlain(sample, plain_out, Grid(), Top()), plain_lit);
                EXPECT_EQ(SampleLitPlain(sample, plain_out - direction * 60, Grid(), Top()), lit_from);
            }
    }
    // Both kinds of answer: the crater and the equator see sunrise and sunset, the polar rim is
    // lit for all of the 30 days from the first moment, both ways.
    EXPECT_GT(found, 0);
    EXPECT_GT(none, 0);
}

// On a flat grid at 0 m with the top at 0 m, a point at 0 m is lit when its first step, 0.5 km
// along the ray, is above the sphere: when the Sun stands over e0 = -asin(0.25 km / R), a
// little below the horizon. The change found is the first minute on the other side of e0.
TEST(LightOverTimeTest, FlatGroundChangesAtTheHorizon)
{
    std::vector<std::uint8_t> flat(ELEVATION_GRID_BYTES);
    for (std::size_t i = 0; i < flat.size(); i += 2) {
        flat[i] = static_cast<std::uint8_t>(20000 & 0xFF);  // 0 m
        flat[i + 1] = static_cast<std::uint8_t>(20000 >> 8);
    }
    ElevationMaxima maxima;
    BuildElevationMaxima(flat, maxima);
    const ProfileSample sample = {30.0, 20.0, 0.0};
    for (const int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        UtcSeconds out = 0;
        bool lit = false;
        ASSERT_TRUE(NextLightChange(sample, 1797595200, direction, maxima, 0.0, out, lit));
        const double e0 = -std::asin(0.25 / LUNAR_RADIUS_KM) / RAD;
        const double at = SunElevationDeg(SunAt(out), sample.lon, sample.lat);
        const double before = SunElevationDeg(SunAt(out - direction * 60), sample.lon, sample.lat);
        // Within a minute's motion of the Sun (0.0085 degrees here).
        EXPECT_NEAR(at, e0, 0.009);
        EXPECT_EQ(lit, at > e0);
        EXPECT_NE(before > e0, at > e0);
    }
}

// A change at the first minute of the last hour stepped is found there: from 61 minutes before
// a sunset, the second hour's first minute is the change, both ways.
TEST(LightOverTimeTest, ChangeAtTheFirstMinuteOfTheHour)
{
    const ProfileSample sample = SampleAt(0.0, 0.0);
    for (const int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        UtcSeconds change = 0;
        bool lit = false;
        ASSERT_TRUE(NextLightChangePlain(sample, 1797595200, direction, Grid(), Top(), change, lit));
        // The last moment of the old light, then the start 61 minutes before it the other way.
        const UtcSeconds from = change - direction * 3660;
        ASSERT_NE(SampleLitPlain(sample, from, Grid(), Top()), lit);
        ASSERT_NE(SampleLitPlain(sample, change - direction * 60, Grid(), Top()), lit);
        ASSERT_EQ(SampleLitPlain(sample, from + direction * 7200, Grid(), Top()), lit);
        UtcSeconds plain_out = 0, fast_out = 0;
        bool plain_lit = !lit, fast_lit = !lit;
        ASSERT_TRUE(NextLightChangePlain(sample, from, direction, Grid(), Top(), plain_out, plain_lit));
        ASSERT_TRUE(NextLightChange(sample, from, direction, Maxima(), Top(), fast_out, fast_lit));
        EXPECT_EQ(plain_out, change);
        EXPECT_EQ(fast_out, change);
        EXPECT_EQ(plain_lit, lit);
        EXPECT_EQ(fast_lit, lit);
    }
}

// The search stays within the program's moments: an hour to step outside them ends it.
TEST(LightOverTimeTest, NextChangeStopsAtTheRange)
{
    const ProfileSample sample = SampleAt(0.0, 0.0);
    UtcSeconds out = 7;
    bool lit = true;
    EXPECT_FALSE(NextLightChange(sample, MOMENT_LAST - 3000, 1, Maxima(), Top(), out, lit));
    EXPECT_FALSE(NextLightChange(sample, MOMENT_FIRST + 3000, -1, Maxima(), Top(), out, lit));
    EXPECT_FALSE(NextLightChangePlain(sample, MOMENT_LAST - 3000, 1, Grid(), Top(), out, lit));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(lit);
    // Within the range, the same place finds its change.
    EXPECT_TRUE(NextLightChange(sample, MOMENT_LAST - 40 * 86400, 1, Maxima(), Top(), out, lit));
    EXPECT_LE(out, MOMENT_LAST);
}

// The statistics of real polar cells over a span, against the plain per-hour loop: split
// into work items run by threads, and at once.
TEST(LightOverTimeTest, SpanStatsMatchPlain)
{
    // Across the south pole's rims: lit, dark and part-lit samples.
    ElevationProfile full = Transect({-137.49, -89.46}, {60.0, -88.0});
    ElevationProfile profile;
    for (std::size_t i = 0; i < full.samples.size(); i += full.samples.size() / 7)
        profile.samples.push_back(full.samples[i]);
    const std::size_t n = profile.samples.size();
    const UtcSeconds start = 1797595200 - 200 * 3600;
    const std::int64_t hours = 400;
    std::vector<SampleSpanStats> plain(n);
    ComputeSpanStatsPlain(profile, start, hours, 0, n, Grid(), Top(), plain.data());

    // The hours' positions in two parts, out of order.
    SpanMoments moments;
    SizeSpan(start, hours, moments);
    PlaceSpanMoments(moments, 150, 1000);
    PlaceSpanMoments(moments, 0, 150);
    std::vector<SampleSpanStats> fast(n, SampleSpanStats{-1.0, -1, -1.0});
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};
    std::thread other(
        [&] { ComputeSpanStats(profile, moments, 0, n / 2, Maxima(), Top(), cancel, done, fast.data()); });
    ComputeSpanStats(profile, moments, n / 2, n, Maxima(), Top(), cancel, done, fast.data());
    other.join();
    EXPECT_EQ(done.load(), static_cast<std::int64_t>(n) * hours);
    std::vector<SampleSpanStats> alone(n);
    ComputeSpanStats(profile, start, hours, 0, n, Maxima(), Top(), cancel, done, alone.data());
    bool some_lit = false, some_dark = false, some_earth = false;
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fast[i].sunlit_percent, plain[i].sunlit_percent);
        EXPECT_EQ(fast[i].longest_dark_h, plain[i].longest_dark_h);
        EXPECT_EQ(fast[i].earth_in_view_percent, plain[i].earth_in_view_percent);
        EXPECT_EQ(alone[i].sunlit_percent, plain[i].sunlit_percent);
        EXPECT_EQ(alone[i].longest_dark_h, plain[i].longest_dark_h);
        EXPECT_EQ(alone[i].earth_in_view_percent, plain[i].earth_in_view_percent);
        some_lit |= plain[i].sunlit_percent > 0.0;
        some_dark |= plain[i].longest_dark_h > 0;
        some_earth |= plain[i].earth_in_view_percent > 0.0 && plain[i].earth_in_view_percent < 100.0;
    }
    EXPECT_TRUE(some_lit);
    EXPECT_TRUE(some_dark);
    EXPECT_TRUE(some_earth);
}

// The statistics of one sample counted by hand from the hourly light: a polar cell whose light
// comes and goes, so that the longest run of hours not lit is not all of them, and one run
// ends with the span.
TEST(LightOverTimeTest, SpanStatsCountTheHours)
{
    const ElevationProfile transect = Transect({-137.49, -89.46}, {60.0, -88.0});
    const UtcSeconds start = 1797595200;
    const std::int64_t hours = 240;
    bool tried = false;
    for (std::size_t i = 0; i < transect.samples.size() && !tried; i += 7) {
        const ProfileSample& sample = transect.samples[i];
        std::int64_t lit_hours = 0, earth_hours = 0, run = 0, longest = 0, runs = 0;
        for (std::int64_t j = 0; j < hours; ++j) {
            const UtcSeconds t = start + j * 3600;
            if (SampleLitFast(sample, t, Maxima(), Top())) {
                ++lit_hours;
                run = 0;
            } else {
                runs += run == 0;
                longest = std::max(longest, ++run);
            }
            earth_hours += SampleEarthFast(EarthAt(t), sample, Maxima(), Top()).view == EarthView::InView;
        }
        if (runs < 2 || run == 0)
            continue;
        tried = true;
        SCOPED_TRACE(i);
        ElevationProfile profile;
        profile.samples = {sample};
        SampleSpanStats stats = {};
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> done{0};
        ComputeSpanStats(profile, start, hours, 0, 1, Maxima(), Top(), cancel, done, &stats);
        EXPECT_LT(longest, hours - lit_hours);
        EXPECT_EQ(stats.longest_dark_h, longest);
        EXPECT_DOUBLE_EQ(stats.sunlit_percent, 100.0 * static_cast<double>(lit_hours) / 240.0);
        EXPECT_DOUBLE_EQ(stats.earth_in_view_percent, 100.0 * static_cast<double>(earth_hours) / 240.0);
    }
    EXPECT_TRUE(tried);
}

// Samples across the south pole's rims (lit, dark and part-lit ones), as the bound sees them.
std::vector<ProfileSample> PolarSamples()
{
    const ElevationProfile full = Transect({-137.49, -89.46}, {40.0, -87.45});
    std::vector<ProfileSample> out;
    for (std::size_t i = 3; i < full.samples.size(); i += full.samples.size() / 5)
        out.push_back(full.samples[i]);
    return out;
}

Vec3 PointOf(const ProfileSample& s)
{
    const Vec3 u = UnitVector({s.lon, s.lat});
    const double r = LUNAR_RADIUS_KM + s.elevation_m / 1000.0;
    return {r * u.x, r * u.y, r * u.z};
}

Vec3 EarthDirectionFrom(const EarthPosition& earth, const Vec3& p)
{
    const double n = std::hypot(earth.x - p.x, earth.y - p.y, earth.z - p.z);
    return {(earth.x - p.x) / n, (earth.y - p.y) / n, (earth.z - p.z) / n};
}

// Hour after hour toward the Sun and the Earth from polar cells, the bound's answers are the
// march's, and the bound decides most of them.
TEST(LightOverTimeTest, BoundedRaysMatchTheMarch)
{
    std::int64_t rays = 0, clear = 0, blocked = 0, bound_clear = 0, bound_blocked = 0;
    for (const ProfileSample& sample : PolarSamples()) {
        const Vec3 p = PointOf(sample);
        ClearanceBound bound;
        StartClearanceBound(p, Top(), bound);
        ASSERT_TRUE(bound.usable);
        std::int64_t sun_witness = 0, earth_witness = 0;
        for (int h = 0; h < 1200; ++h) {
            const UtcSeconds t = 1798761600 + h * 3600;
            const SunPosition sun = SunAt(t);
            const Vec3 to_sun = {sun.x, sun.y, sun.z};
            const Vec3 to_earth = EarthDirectionFrom(EarthAt(t), p);
            const bool lit = RayClearsTerrain(p, to_sun, Maxima(), Top());
            const bool seen = RayClearsTerrain(p, to_earth, Maxima(), Top());
            ASSERT_EQ(RayClearsTerrainBounded(to_sun, Maxima(), bound, sun_witness), lit) << h;
            ASSERT_EQ(RayClearsTerrainBounded(to_earth, Maxima(), bound, earth_witness), seen) << h;
            clear += lit + seen;
            blocked += !lit + !seen;
            rays += 2;
        }
        bound_clear += bound.bound_clear;
        bound_blocked += bound.bound_blocked;
    }
    // The synthetic grid (a build without the data) has none of the polar rims: its rays are
    // mostly blocked, and the bound still has to decide many of those that clear.
    const bool real = RealElevationBlock() != nullptr;
    EXPECT_GT(clear, real ? rays / 10 : rays / 20);
    EXPECT_GT(blocked, rays / 10);
    // The bound decides most rays that clear, and blocked rays the witness does not settle.
    EXPECT_GT(bound_clear, real ? clear * 2 / 3 : clear / 3);
    EXPECT_GT(bound_blocked, 0);
    std::printf("%lld rays, %lld clear, the bound: %lld clear, %lld blocked\n", static_cast<long long>(rays),
                static_cast<long long>(clear), static_cast<long long>(bound_clear),
                static_cast<long long>(bound_blocked));
}

// At the edges of what the bound decides, the definition agrees: rays across each worked-out
// bin just at its elevation clear, and rays just under its blocked elevation are blocked.
TEST(LightOverTimeTest, BoundHoldsAtItsEdges)
{
    int tried_clear = 0, tried_blocked = 0;
    for (const ProfileSample& sample : PolarSamples()) {
        const Vec3 p = PointOf(sample);
        ClearanceBound bound;
        StartClearanceBound(p, Top(), bound);
        std::int64_t witness = 0;
        // The bins the Sun's rays of a month work out.
        for (int h = 0; h < 720; ++h) {
            const SunPosition sun = SunAt(1798761600 + h * 3600);
            RayClearsTerrainBounded({sun.x, sun.y, sun.z}, Maxima(), bound, witness);
        }
        const double width = 2.0 * PI / CLEARANCE_BINS;
        for (int bin = 0; bin < CLEARANCE_BINS; bin += 3) {
            if (!bound.known[bin])
                continue;
            const auto ray = [&](double at, double sine) {
                const double azimuth = -PI + (bin + at) * width;
                const double c = std::sqrt(1.0 - sine * sine);
                const Vec3 h = {std::cos(azimuth) * bound.across.x + std::sin(azimuth) * bound.along.x,
                                std::cos(azimuth) * bound.across.y + std::sin(azimuth) * bound.along.y,
                                std::cos(azimuth) * bound.across.z + std::sin(azimuth) * bound.along.z};
                return Vec3{c * h.x + sine * bound.u.x, c * h.y + sine * bound.u.y, c * h.z + sine * bound.u.z};
            };
            for (const double at : {1e-4, 0.5, 1.0 - 1e-4}) {
                if (bound.sine[bin] <= 1.0) {
                    EXPECT_TRUE(RayClearsTerrainPlain(p, ray(at, bound.sine[bin]), Grid(), Top())) << bin << " " << at;
                    ++tried_clear;
                }
                if (bound.block_sine[bin] >= -0.13) {
                    EXPECT_FALSE(RayClearsTerrainPlain(p, ray(at, bound.block_sine[bin] - 1e-9), Grid(), Top()))
                        << bin << " " << at;
                    ++tried_blocked;
                }
            }
        }
    }
    EXPECT_GT(tried_clear, 30);
    EXPECT_GT(tried_blocked, 30);
}

// Over a span long enough for the bound, the statistics of polar cells are the plain loop's.
TEST(LightOverTimeTest, LongSpanStatsMatchPlain)
{
    ElevationProfile profile;
    const std::vector<ProfileSample> polar = PolarSamples();
    profile.samples = {polar[0], polar[2], polar[4]};
    const std::size_t n = profile.samples.size();
    const UtcSeconds start = 1798761600;
    const std::int64_t hours = 4400;
    std::vector<SampleSpanStats> plain(n), fast(n, SampleSpanStats{-1.0, -1, -1.0});
    ComputeSpanStatsPlain(profile, start, hours, 0, n, Grid(), Top(), plain.data());
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};
    ComputeSpanStats(profile, start, hours, 0, n, Maxima(), Top(), cancel, done, fast.data());
    bool part_lit = false;
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fast[i].sunlit_percent, plain[i].sunlit_percent);
        EXPECT_EQ(fast[i].longest_dark_h, plain[i].longest_dark_h);
        EXPECT_EQ(fast[i].earth_in_view_percent, plain[i].earth_in_view_percent);
        part_lit |= plain[i].sunlit_percent > 0.0 && plain[i].sunlit_percent < 100.0;
    }
    EXPECT_TRUE(part_lit);
}

// A cancelled item stops without writing its samples.
TEST(LightOverTimeTest, SpanStatsCancel)
{
    ElevationProfile profile;
    profile.samples = {SampleAt(0.0, 0.0), SampleAt(1.0, 0.0)};
    std::vector<SampleSpanStats> out(2, SampleSpanStats{-1.0, -1, -1.0});
    std::atomic<bool> cancel{true};
    std::atomic<std::int64_t> done{0};
    ComputeSpanStats(profile, 1797595200, 1000, 0, 2, Maxima(), Top(), cancel, done, out.data());
    EXPECT_EQ(done.load(), 0);
    EXPECT_EQ(out[0].longest_dark_h, -1);
    EXPECT_EQ(out[1].longest_dark_h, -1);
}

}  // namespace
