// The Earth at the profile's samples, and the light of a sample over time: the next change
// between lit and not lit, and the statistics of light and Earth over a span of hours.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/earth.h"
#include "terrain/geo_types.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"

// The Earth seen from a sample. It counts as its centre, a point: its disc, 1.9 degrees wide,
// may be partly in view when its centre is not, and the other way round.
enum class EarthView : std::uint8_t { InView, HiddenByTerrain, BelowHorizon };

struct SampleEarth {
    double elevation_deg;  // asin(d . u) of the Earth's direction d from the sample, parallax included
    EarthView view;
};

// The definition: with P = (R + z / 1000) u, the Earth's direction d = (E - P) / |E - P| and
// its elevation asin(d . u); in view when the ray from P along d clears the terrain by the
// Sun's rule (RayClearsTerrainPlain), else hidden by terrain when the elevation is above 0 and
// below the horizon when it is 0 or less.
SampleEarth SampleEarthPlain(const EarthPosition& earth, const ProfileSample& sample, ByteSpan elevation,
                             double max_elevation_m);

// The same by the fast march (RayClearsTerrain): identical for every input.
SampleEarth SampleEarthFast(const EarthPosition& earth, const ProfileSample& sample, const ElevationMaxima& maxima,
                            double max_elevation_m);

// The Earth at every sample of the profile, one entry per sample, identical to SampleEarthPlain.
void ComputeProfileEarth(const ElevationProfile& profile, const EarthPosition& earth, const ElevationMaxima& maxima,
                         double max_elevation_m, std::vector<SampleEarth>& out);

// Whether the sample is lit at the moment: the Sun's ray clears the terrain (PointLight).
bool SampleLitPlain(const ProfileSample& sample, UtcSeconds moment, ByteSpan elevation, double max_elevation_m);
bool SampleLitFast(const ProfileSample& sample, UtcSeconds moment, const ElevationMaxima& maxima,
                   double max_elevation_m);

// How far the search for a change of light looks: 30 days of whole hours.
constexpr int LIGHT_CHANGE_HOURS = 720;

// The next change of light of the sample from the moment `from`, toward later moments for
// direction +1 and earlier ones for -1. The definition: from + direction * k hours for
// k = 1 ... 720 until the sample's light (lit or not lit) differs from its light at `from`;
// then, within that last hour, the first whole minute from + direction * ((k - 1) * 60 + j)
// minutes, j = 1 ... 60 in the direction of travel, whose light differs. That minute is `out`,
// and becomes_lit says whether the sample is lit there. A change that starts and ends within
// one hour of the steps is not seen. False, out and becomes_lit untouched, when no hour of the
// 30 days differs, or when an hour to step lies outside MOMENT_FIRST ... MOMENT_LAST.
bool NextLightChangePlain(const ProfileSample& sample, UtcSeconds from, int direction, ByteSpan elevation,
                          double max_elevation_m, UtcSeconds& out, bool& becomes_lit);

// The same result, computed faster.
bool NextLightChange(const ProfileSample& sample, UtcSeconds from, int direction, const ElevationMaxima& maxima,
                     double max_elevation_m, UtcSeconds& out, bool& becomes_lit);

// Statistics of a sample over the hourly moments t_j = start + j hours, j = 0 ... hours - 1.
struct SampleSpanStats {
    double sunlit_percent;         // 100 * hours lit / hours
    std::int32_t longest_dark_h;   // the longest run of consecutive hours not lit
    double earth_in_view_percent;  // 100 * hours with the Earth in view / hours
};

// The spans the program takes: 1 hour to 19 years, all within the range of moments.
constexpr std::int64_t SPAN_MOST_HOURS = 19 * 8766;  // 166,554 h, 19 Julian years

// The Sun's and the Earth's positions at every hour of a span: the same for every sample, so
// computed once, before the work is split among threads. PrepareSpan throws std::bad_alloc
// when the memory cannot be had (about 100 bytes an hour).
struct SpanMoments {
    UtcSeconds start = 0;
    std::int64_t hours = 0;
    std::vector<SunPosition> sun;
    std::vector<EarthPosition> earth;
};
void PrepareSpan(UtcSeconds start, std::int64_t hours, SpanMoments& out);

// PrepareSpan in parts, for threads to share (a span of years has some 150,000 hours): SizeSpan
// sets the span and makes room (throws std::bad_alloc), then PlaceSpanMoments fills the hours
// [first_hour, end_hour), side by side with other parts. Together they give what PrepareSpan
// gives; every hour must be placed before ComputeSpanStats reads them.
void SizeSpan(UtcSeconds start, std::int64_t hours, SpanMoments& out);
void PlaceSpanMoments(SpanMoments& moments, std::int64_t first_hour, std::int64_t end_hour);
constexpr std::int64_t SPAN_MOMENT_ITEM_HOURS = 256;  // hours a part should hold

// A work item: the samples [first_sample, end_sample) of the profile, written to
// out[first_sample] ... out[end_sample - 1]. Threads may run items side by side on the same
// SpanMoments, maxima and out (each writes only its own samples). Adds to `done` as it goes,
// in sample-hours (a span's total is samples * hours), and returns early, with the item's
// results incomplete, once `cancel` is set. Identical to ComputeSpanStatsPlain.
void ComputeSpanStats(const ElevationProfile& profile, const SpanMoments& moments, std::size_t first_sample,
                      std::size_t end_sample, const ElevationMaxima& maxima, double max_elevation_m,
                      const std::atomic<bool>& cancel, std::atomic<std::int64_t>& done, SampleSpanStats* out);

// The same, preparing the span's moments itself (for one item alone: a span split into items
// should prepare it once).
void ComputeSpanStats(const ElevationProfile& profile, UtcSeconds start, std::int64_t hours, std::size_t first_sample,
                      std::size_t end_sample, const ElevationMaxima& maxima, double max_elevation_m,
                      const std::atomic<bool>& cancel, std::atomic<std::int64_t>& done, SampleSpanStats* out);

// The definition, hour by hour and sample by sample: SunAt, EarthAt and the plain marches.
void ComputeSpanStatsPlain(const ElevationProfile& profile, UtcSeconds start, std::int64_t hours,
                           std::size_t first_sample, std::size_t end_sample, ByteSpan elevation, double max_elevation_m,
                           SampleSpanStats* out);

// How many samples a work item should hold: one, so that the threads share even a short
// profile evenly (a sample over a year is some 10 ms of work).
constexpr std::size_t SPAN_ITEM_SAMPLES = 1;
