#include "terrain/light_over_time.h"

#include <algorithm>
#include <cmath>

#include "terrain/moment.h"
#include "terrain/sphere.h"
#include "terrain/sunlight_bound.h"

namespace {

constexpr UtcSeconds HOUR = 3600;
constexpr UtcSeconds MINUTE = 60;

// A sample's place: its unit vector and P = (R + z / 1000) u in km.
struct SamplePoint {
    Vec3 u, p;
};

SamplePoint PointOf(const ProfileSample& sample)
{
    const Vec3 u = UnitVector({sample.lon, sample.lat});
    const double r = LUNAR_RADIUS_KM + sample.elevation_m / 1000.0;
    return {u, {r * u.x, r * u.y, r * u.z}};
}

// The Earth's direction from P, (E - P) / |E - P|.
Vec3 EarthDirection(const EarthPosition& earth, const Vec3& p)
{
    const Vec3 w = {earth.x - p.x, earth.y - p.y, earth.z - p.z};
    const double n = Length(w);
    return {w.x / n, w.y / n, w.z / n};
}

SampleEarth EarthResult(const Vec3& d, const Vec3& u, bool clears)
{
    SampleEarth e = {ClampedAsinDeg(Dot(d, u)), EarthView::InView};
    if (!clears)
        e.view = e.elevation_deg > 0.0 ? EarthView::HiddenByTerrain : EarthView::BelowHorizon;
    return e;
}

}  // namespace

SampleEarth SampleEarthPlain(const EarthPosition& earth, const ProfileSample& sample, ByteSpan elevation,
                             double max_elevation_m)
{
    const SamplePoint at = PointOf(sample);
    const Vec3 d = EarthDirection(earth, at.p);
    return EarthResult(d, at.u, RayClearsTerrainPlain(at.p, d, elevation, max_elevation_m));
}

SampleEarth SampleEarthFast(const EarthPosition& earth, const ProfileSample& sample, const ElevationMaxima& maxima,
                            double max_elevation_m)
{
    const SamplePoint at = PointOf(sample);
    const Vec3 d = EarthDirection(earth, at.p);
    return EarthResult(d, at.u, RayClearsTerrain(at.p, d, maxima, max_elevation_m));
}

void ComputeProfileEarth(const ElevationProfile& profile, const EarthPosition& earth, const ElevationMaxima& maxima,
                         double max_elevation_m, std::vector<SampleEarth>& out)
{
    out.clear();
    out.reserve(profile.samples.size());
    // The neighbouring sample's ray, nearly parallel and a kilometre away, mostly meets the same
    // ground: each ray starts from the step that blocked the one before.
    std::int64_t witness = 0;
    for (const ProfileSample& sample : profile.samples) {
        const SamplePoint at = PointOf(sample);
        const Vec3 d = EarthDirection(earth, at.p);
        out.push_back(EarthResult(d, at.u, RayClearsTerrainFrom(at.p, d, maxima, max_elevation_m, witness)));
    }
}

bool SampleLitPlain(const ProfileSample& sample, UtcSeconds moment, ByteSpan elevation, double max_elevation_m)
{
    return PointLightPlain(SunAt(moment), sample.lon, sample.lat, sample.elevation_m, elevation, max_elevation_m) ==
           SampleLight::Lit;
}

bool SampleLitFast(const ProfileSample& sample, UtcSeconds moment, const ElevationMaxima& maxima,
                   double max_elevation_m)
{
    return PointLight(SunAt(moment), sample.lon, sample.lat, sample.elevation_m, maxima, max_elevation_m) ==
           SampleLight::Lit;
}

namespace {

// The search of the definition over any way of telling the light at a moment.
template <typename LitAt>
bool SearchLightChange(UtcSeconds from, int direction, LitAt lit_at, UtcSeconds& out, bool& becomes_lit)
{
    const UtcSeconds step = direction < 0 ? -1 : 1;
    const bool before = lit_at(from);
    for (UtcSeconds k = 1; k <= LIGHT_CHANGE_HOURS; ++k) {
        const UtcSeconds hour = from + step * k * HOUR;
        if (!MomentInRange(hour))
            return false;
        if (lit_at(hour) == before)
            continue;
        for (UtcSeconds j = 1; j <= 60; ++j) {
            const UtcSeconds minute = from + step * ((k - 1) * HOUR + j * MINUTE);
            // The hour itself (j = 60) differs: the search ends there at the latest.
            if (j == 60 || lit_at(minute) != before) {
                out = minute;
                becomes_lit = !before;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool NextLightChangePlain(const ProfileSample& sample, UtcSeconds from, int direction, ByteSpan elevation,
                          double max_elevation_m, UtcSeconds& out, bool& becomes_lit)
{
    return SearchLightChange(
        from, direction, [&](UtcSeconds t) { return SampleLitPlain(sample, t, elevation, max_elevation_m); }, out,
        becomes_lit);
}

bool NextLightChange(const ProfileSample& sample, UtcSeconds from, int direction, const ElevationMaxima& maxima,
                     double max_elevation_m, UtcSeconds& out, bool& becomes_lit)
{
    // PointLight's lit from the sample's own P, each ray starting from the step that blocked
    // the one before.
    const SamplePoint at = PointOf(sample);
    std::int64_t witness = 0;
    const auto lit_at = [&](UtcSeconds t) {
        const SunPosition sun = SunAt(t);
        return RayClearsTerrainFrom(at.p, {sun.x, sun.y, sun.z}, maxima, max_elevation_m, witness);
    };
    return SearchLightChange(from, direction, lit_at, out, becomes_lit);
}

void SizeSpan(UtcSeconds start, std::int64_t hours, SpanMoments& out)
{
    const std::size_t n = hours > 0 ? static_cast<std::size_t>(hours) : 0;
    out.start = start;
    out.hours = 0;
    out.sun.resize(n);
    out.earth.resize(n);
    out.hours = hours > 0 ? hours : 0;
}

void PlaceSpanMoments(SpanMoments& moments, std::int64_t first_hour, std::int64_t end_hour)
{
    for (std::int64_t j = std::max<std::int64_t>(first_hour, 0); j < std::min(end_hour, moments.hours); ++j) {
        const UtcSeconds t = moments.start + j * HOUR;
        moments.sun[static_cast<std::size_t>(j)] = SunAt(t);
        moments.earth[static_cast<std::size_t>(j)] = EarthAt(t);
    }
}

void PrepareSpan(UtcSeconds start, std::int64_t hours, SpanMoments& out)
{
    SizeSpan(start, hours, out);
    PlaceSpanMoments(out, 0, out.hours);
}

namespace {

// Counts a sample's hours into its statistics.
struct StatsCounter {
    std::int64_t lit = 0, earth = 0, dark_run = 0, longest_dark = 0;

    void Add(bool is_lit, bool earth_in_view)
    {
        if (is_lit) {
            ++lit;
            dark_run = 0;
        } else {
            longest_dark = std::max(longest_dark, ++dark_run);
        }
        if (earth_in_view)
            ++earth;
    }

    SampleSpanStats Result(std::int64_t hours) const
    {
        if (hours <= 0)
            return {0.0, 0, 0.0};
        const double n = static_cast<double>(hours);
        return {100.0 * static_cast<double>(lit) / n, static_cast<std::int32_t>(longest_dark),
                100.0 * static_cast<double>(earth) / n};
    }
};

// The span from which a sample's bounds of its rays pay for the bins they work out: half a year
// (near the south pole, 4,400 h take about as long either way, a year a third less with them).
constexpr std::int64_t BOUND_HOURS = 4400;

// How many hours of a sample pass between looks at `cancel` and reports to `done`.
constexpr std::int64_t REPORT_HOURS = 512;

}  // namespace

void ComputeSpanStats(const ElevationProfile& profile, const SpanMoments& moments, std::size_t first_sample,
                      std::size_t end_sample, const ElevationMaxima& maxima, double max_elevation_m,
                      const std::atomic<bool>& cancel, std::atomic<std::int64_t>& done, SampleSpanStats* out)
{
    const std::int64_t hours = moments.hours;
    for (std::size_t i = first_sample; i < end_sample; ++i) {
        const ProfileSample& sample = profile.samples[i];
        const SamplePoint at = PointOf(sample);
        StatsCounter counter;
        // The steps that blocked the rays an hour before, which mostly block them again.
        std::int64_t sun_witness = 0, earth_witness = 0;
        // Over a long span, the sample's bounds decide most rays the witness does not.
        ClearanceBound bound;
        StartClearanceBound(at.p, max_elevation_m, bound);
        bound.usable = bound.usable && hours >= BOUND_HOURS;
        for (std::int64_t j0 = 0; j0 < hours; j0 += REPORT_HOURS) {
            if (cancel.load(std::memory_order_relaxed))
                return;
            const std::int64_t j1 = std::min(hours, j0 + REPORT_HOURS);
            for (std::int64_t j = j0; j < j1; ++j) {
                const std::size_t h = static_cast<std::size_t>(j);
                // PointLight's lit, from the sample's own P.
                const SunPosition& sun = moments.sun[h];
                const bool lit = RayClearsTerrainBounded({sun.x, sun.y, sun.z}, maxima, bound, sun_witness);
                const bool earth =
                    RayClearsTerrainBounded(EarthDirection(moments.earth[h], at.p), maxima, bound, earth_witness);
                counter.Add(lit, earth);
            }
            done.fetch_add(j1 - j0, std::memory_order_relaxed);
        }
        out[i] = counter.Result(hours);
    }
}

void ComputeSpanStats(const ElevationProfile& profile, UtcSeconds start, std::int64_t hours, std::size_t first_sample,
                      std::size_t end_sample, const ElevationMaxima& maxima, double max_elevation_m,
                      const std::atomic<bool>& cancel, std::atomic<std::int64_t>& done, SampleSpanStats* out)
{
    SpanMoments moments;
    PrepareSpan(start, hours, moments);
    ComputeSpanStats(profile, moments, first_sample, end_sample, maxima, max_elevation_m, cancel, done, out);
}

void ComputeSpanStatsPlain(const ElevationProfile& profile, UtcSeconds start, std::int64_t hours,
                           std::size_t first_sample, std::size_t end_sample, ByteSpan elevation, double max_elevation_m,
                           SampleSpanStats* out)
{
    for (std::size_t i = first_sample; i < end_sample; ++i) {
        const ProfileSample& sample = profile.samples[i];
        StatsCounter counter;
        for (std::int64_t j = 0; j < hours; ++j) {
            const UtcSeconds t = start + j * HOUR;
            const bool lit = SampleLitPlain(sample, t, elevation, max_elevation_m);
            const bool earth =
                SampleEarthPlain(EarthAt(t), sample, elevation, max_elevation_m).view == EarthView::InView;
            counter.Add(lit, earth);
        }
        out[i] = counter.Result(hours);
    }
}
