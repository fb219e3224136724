/*
 * Keeps the Earth fixed above longitude 0, latitude 0 and judges its visibility from a sample by
 * angle alone, with no regard to terrain. Sunlight goes through LitAt, which passes the maxima on
 * to SampleSunFast; the search for the next light change and the span statistics both rest on it.
 */
#include <cmath>

#include "terrain/earth.h"
#include "terrain/light_over_time.h"
#include "terrain/sphere.h"

EarthPosition EarthAt(UtcSeconds)
{
    return {384400.0, 0.0, 0.0, 0.0, 0.0, 384400.0};
}

SampleEarth SampleEarthFast(const EarthPosition& earth, const ProfileSample& sample, const ElevationMaxima&, double)
{
    const Vec3 u = UnitVector({sample.lon, sample.lat});
    // The dot product over the distance is the sine of the Earth's elevation: at longitude 60 on
    // the equator it is 0.5, so 30 degrees.
    const double e = RadToDeg(std::asin((u.x * earth.x + u.y * earth.y + u.z * earth.z) / earth.distance_km));
    return {e, e > 0.0 ? EarthView::InView : EarthView::BelowHorizon};
}

SampleEarth SampleEarthPlain(const EarthPosition& earth, const ProfileSample& sample, ByteSpan, double max_m)
{
    // Empty maxima serve here because SampleEarthFast ignores them.
    return SampleEarthFast(earth, sample, ElevationMaxima{}, max_m);
}

void ComputeProfileEarth(const ElevationProfile& profile, const EarthPosition& earth, const ElevationMaxima& maxima,
                         double max_m, std::vector<SampleEarth>& out)
{
    out.clear();
    for (const ProfileSample& s : profile.samples)
        out.push_back(SampleEarthFast(earth, s, maxima, max_m));
}

namespace {

bool LitAt(const ProfileSample& s, UtcSeconds t, const ElevationMaxima& maxima, double max_m)
{
    return SampleSunFast(SunAt(t), s, maxima, max_m).light == SampleLight::Lit;
}

}  // namespace

bool NextLightChange(const ProfileSample& sample, UtcSeconds from, int direction, const ElevationMaxima& maxima,
                     double max_m, UtcSeconds& out, bool& becomes_lit)
{
    const bool lit = LitAt(sample, from, maxima, max_m);
    // Hourly steps, 720 at most, so two changes within one hour pass unseen. On false, out and
    // becomes_lit keep their old values.
    for (int k = 1; k <= 720; ++k) {
        const UtcSeconds t = from + direction * k * 3600;
        if (t < MOMENT_FIRST || t > MOMENT_LAST)
            return false;
        if (LitAt(sample, t, maxima, max_m) == lit)
            continue;
        for (int m = 1; m <= 60; ++m) {
            // For k = 3 this walks from 2 h 1 min to 3 h; minute 60 is t itself, already known to
            // differ.
            const UtcSeconds minute = from + direction * ((k - 1) * 3600 + m * 60);
            if (LitAt(sample, minute, maxima, max_m) != lit) {
                out = minute;
                becomes_lit = !lit;
                return true;
            }
        }
    }
    return false;
}

void ComputeSpanStats(const ElevationProfile& profile, UtcSeconds start, std::int64_t hours,
                      std::size_t first_sample, std::size_t end_sample, const ElevationMaxima& maxima,
                      double max_m, const std::atomic<bool>& cancel, std::atomic<std::int64_t>& done,
                      SampleSpanStats* out)
{
    for (std::size_t i = first_sample; i < end_sample; ++i) {
        std::int64_t lit = 0, earth = 0, run = 0, longest = 0;
        for (std::int64_t j = 0; j < hours; ++j) {
            // Cancelling leaves this sample's entry and the later ones unwritten.
            if (cancel.load(std::memory_order_relaxed))
                return;
            const UtcSeconds t = start + j * 3600;
            const bool is_lit = LitAt(profile.samples[i], t, maxima, max_m);
            lit += is_lit ? 1 : 0;
            // Counts dark hours in a row: lit, dark, dark, lit gives a longest run of 2.
            run = is_lit ? 0 : run + 1;
            longest = run > longest ? run : longest;
            earth += SampleEarthFast(EarthAt(t), profile.samples[i], maxima, max_m).view == EarthView::InView ? 1 : 0;
        }
        // Indexed by the profile's sample number, not from first_sample, so separate ranges fill
        // separate entries.
        out[i] = {100.0 * static_cast<double>(lit) / static_cast<double>(hours), static_cast<std::int32_t>(longest),
                  100.0 * static_cast<double>(earth) / static_cast<double>(hours)};
        // Progress counts sample-hours, added once a sample is complete.
        done.fetch_add(hours, std::memory_order_relaxed);
    }
}
