// The Earth and the light over time on the real elevation grid (the synthetic grid of the
// tests when the build has none):
// - the Earth's light of the longest profile (5761 samples, the Earth grazing the horizon of
//   every sample) by ComputeProfileEarth, the plain march of every sample beside it;
// - the next change of light of one sample (NextLightChange), the plain search beside it, at
//   a polar rim lit through all of the 30 days (the most hours a search can take), a crater
//   floor, an equator point and the slowest of 600 random samples;
// - the statistics over a span (ComputeSpanStats in work items of SPAN_ITEM_SAMPLES samples,
//   run by 1, 2 and all of the machine's threads) against the plain per-hour loop on the same
//   threads: a 100-sample transect near the south pole over 8,760 h and the longest profile
//   over 709 h. The plain loop takes minutes for the whole of these, so it runs on every
//   20th sample of the transect and every 100th of the profile, and its time is scaled to all
//   of them, shared evenly by the threads; the two agree on those samples (checked after the
//   timings, which a difference voids).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

#include "terrain/light_over_time.h"
#include "terrain/transect.h"
#include "tests/support/sun_terrain.h"

namespace {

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

const char* GridName()
{
    return RealElevationBlock() ? "real" : "synthetic";
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

ElevationProfile Transect(GeoPoint a, GeoPoint b)
{
    ElevationProfile profile;
    SampleTransect(profile, a, b, TerrainData{ByteSpan(), Grid()});
    return profile;
}

const UtcSeconds EARTH_MOMENTS[] = {1797595200, 1600000000};

// The Earth's light of the longest profile: the 179.99 degrees of the great circle tilted 2
// degrees from the Earth's horizon circle, so that the Earth stands between 0 and 2 degrees
// above every sample.
void BM_EarthProfile(benchmark::State& state)
{
    const EarthPosition earth = EarthAt(EARTH_MOMENTS[state.range(0)]);
    SunPosition toward = {};
    toward.x = earth.x / earth.distance_km;
    toward.y = earth.y / earth.distance_km;
    toward.z = earth.z / earth.distance_km;
    double a_lon, a_lat, b_lon, b_lat;
    GrazingTransect(toward, 2.0, a_lon, a_lat, b_lon, b_lat);
    const ElevationProfile profile = Transect({a_lon, a_lat}, {b_lon, b_lat});
    const auto plain_march = [&] {
        std::vector<SampleEarth> out;
        out.reserve(profile.samples.size());
        for (const ProfileSample& s : profile.samples)
            out.push_back(SampleEarthPlain(earth, s, Grid(), Top()));
        return out;
    };
    std::vector<SampleEarth> fast;
    ComputeProfileEarth(profile, earth, Maxima(), Top(), fast);
    const std::vector<SampleEarth> plain = plain_march();
    int differ = 0, in_view = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        differ += fast[i].view != plain[i].view || fast[i].elevation_deg != plain[i].elevation_deg;
        in_view += plain[i].view == EarthView::InView;
    }
    static bool told[std::size(EARTH_MOMENTS)] = {};
    if (!told[state.range(0)])
        std::printf("earth agreement: %d (%s grid): %zu samples, %d in view, %d differ\n",
                    static_cast<int>(state.range(0)), GridName(), plain.size(), in_view, differ);
    told[state.range(0)] = true;
    if (differ != 0) {
        state.SkipWithError("the Earth's fast march differs from the plain one");
        return;
    }
    double fast_s = 0.0, plain_s = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ComputeProfileEarth(profile, earth, Maxima(), Top(), fast);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fast.data());
        const std::vector<SampleEarth> again = plain_march();
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(again.data());
        fast_s += Seconds(t0, t1);
        plain_s += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain_s / n * 1e3;
    state.counters["plain_over_fast"] = plain_s / fast_s;
    state.counters["samples"] = static_cast<double>(profile.samples.size());
    state.counters["in_view"] = in_view;
}

struct Place {
    const char* name;
    double lon, lat;
};
// The last, the slowest of 600 random samples (300 near the south pole, 150 near the north pole,
// 150 anywhere) searched from the same moment.
const Place PLACES[] = {{"polar rim", -137.49, -89.46},
                        {"crater floor", -11.36, -43.31},
                        {"equator", 0.0, 0.0},
                        {"polar slope", 22.670, -86.255}};
const UtcSeconds SEARCH_FROM = 1797595200;  // 2026-12-18 12:00 UTC

void BM_NextLightChange(benchmark::State& state)
{
    const Place& place = PLACES[state.range(0)];
    const int direction = state.range(1) == 0 ? 1 : -1;
    const ProfileSample sample = {place.lon, place.lat, ElevationAt(Grid(), place.lon, place.lat)};
    UtcSeconds fast_out = 0, plain_out = 0;
    bool fast_lit = false, plain_lit = false;
    const bool fast = NextLightChange(sample, SEARCH_FROM, direction, Maxima(), Top(), fast_out, fast_lit);
    const bool plain = NextLightChangePlain(sample, SEARCH_FROM, direction, Grid(), Top(), plain_out, plain_lit);
    const bool differ = fast != plain || (plain && (fast_out != plain_out || fast_lit != plain_lit));
    const double hours = plain ? static_cast<double>((plain_out - SEARCH_FROM) * direction) / 3600.0 : 720.0;
    static bool told[std::size(PLACES)][2] = {};
    if (!told[state.range(0)][state.range(1)])
        std::printf("change agreement: %s %+d (%s grid): %s after %.1f h, %s\n", place.name, direction, GridName(),
                    plain ? (plain_lit ? "lit" : "not lit") : "no change", hours, differ ? "differ" : "agree");
    told[state.range(0)][state.range(1)] = true;
    if (differ) {
        state.SkipWithError("the fast search differs from the plain one");
        return;
    }
    double fast_s = 0.0, plain_s = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(NextLightChange(sample, SEARCH_FROM, direction, Maxima(), Top(), fast_out, fast_lit));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            NextLightChangePlain(sample, SEARCH_FROM, direction, Grid(), Top(), plain_out, plain_lit));
        const auto t2 = std::chrono::steady_clock::now();
        fast_s += Seconds(t0, t1);
        plain_s += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain_s / n * 1e3;
    state.counters["plain_over_fast"] = plain_s / fast_s;
    state.counters["hours"] = hours;
}

// The profiles of the statistics: 100 samples across the rims near the south pole, and the
// longest profile (180 degrees, 5761 samples) from the near side's middle latitudes to the
// far side's.
const ElevationProfile& SpanProfile(int which)
{
    static const ElevationProfile profiles[2] = {Transect({-137.49, -89.46}, {40.0, -87.45}),
                                                 Transect({20.0, 10.0}, {-160.0, -10.0})};
    return profiles[which];
}

const UtcSeconds SPAN_START = 1798761600;  // 2027-01-01 00:00 UTC
const std::int64_t SPAN_HOURS[2] = {8760, 709};
const std::size_t PLAIN_STRIDE[2] = {20, 100};

// Runs the work items [0, items) on `threads` threads, each taking the next item left.
template <typename Item>
void RunItems(std::size_t items, int threads, Item item)
{
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t i = next.fetch_add(1); i < items; i = next.fetch_add(1))
            item(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
}

void FastStats(const ElevationProfile& profile, std::int64_t hours, int threads, std::vector<SampleSpanStats>& out)
{
    // The hours' positions in parts, then the samples, each shared by the threads.
    SpanMoments moments;
    SizeSpan(SPAN_START, hours, moments);
    const std::size_t parts = static_cast<std::size_t>((hours + SPAN_MOMENT_ITEM_HOURS - 1) / SPAN_MOMENT_ITEM_HOURS);
    RunItems(parts, threads, [&](std::size_t part) {
        const std::int64_t first = static_cast<std::int64_t>(part) * SPAN_MOMENT_ITEM_HOURS;
        PlaceSpanMoments(moments, first, first + SPAN_MOMENT_ITEM_HOURS);
    });
    const std::size_t n = profile.samples.size();
    out.assign(n, SampleSpanStats{});
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};
    RunItems((n + SPAN_ITEM_SAMPLES - 1) / SPAN_ITEM_SAMPLES, threads, [&](std::size_t item) {
        const std::size_t first = item * SPAN_ITEM_SAMPLES;
        ComputeSpanStats(profile, moments, first, std::min(n, first + SPAN_ITEM_SAMPLES), Maxima(), Top(), cancel, done,
                         out.data());
    });
}

// The plain loop on every stride-th sample, one sample an item; returns the time the items took
// together (the work, which the threads share).
double PlainStats(const ElevationProfile& profile, std::int64_t hours, std::size_t stride, int threads,
                  std::vector<SampleSpanStats>& out)
{
    const std::size_t n = profile.samples.size();
    const std::size_t items = (n + stride - 1) / stride;
    out.assign(n, SampleSpanStats{});
    std::vector<double> took(items, 0.0);
    RunItems(items, threads, [&](std::size_t item) {
        const auto t0 = std::chrono::steady_clock::now();
        ComputeSpanStatsPlain(profile, SPAN_START, hours, item * stride, item * stride + 1, Grid(), Top(), out.data());
        took[item] = Seconds(t0, std::chrono::steady_clock::now());
    });
    double work = 0.0;
    for (const double t : took)
        work += t;
    return work;
}

void BM_SpanStats(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const ElevationProfile& profile = SpanProfile(which);
    const std::int64_t hours = SPAN_HOURS[which];
    const std::size_t stride = PLAIN_STRIDE[which];
    const std::size_t n = profile.samples.size();
    const double plain_share = static_cast<double>(n) / static_cast<double>((n + stride - 1) / stride);
    std::vector<SampleSpanStats> fast, plain;
    double fast_s = 0.0, plain_s = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FastStats(profile, hours, threads, fast);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fast.data());
        // The plain loop's work on all samples, shared evenly by the threads (its best case).
        const double work = PlainStats(profile, hours, stride, threads, plain);
        benchmark::DoNotOptimize(plain.data());
        fast_s += Seconds(t0, t1);
        plain_s += work * plain_share / static_cast<double>(threads);
        state.SetIterationTime(Seconds(t0, t1));
    }
    // The last iteration's results, compared where the plain loop ran.
    int differ = 0;
    double lowest = 100.0, highest = 0.0;
    for (std::size_t i = 0; i < n; i += stride) {
        differ += fast[i].sunlit_percent != plain[i].sunlit_percent ||
                  fast[i].longest_dark_h != plain[i].longest_dark_h ||
                  fast[i].earth_in_view_percent != plain[i].earth_in_view_percent;
        lowest = std::min(lowest, plain[i].sunlit_percent);
        highest = std::max(highest, plain[i].sunlit_percent);
    }
    std::printf("span agreement: %d %d (%s grid): %zu samples x %lld h, %zu compared, sunlit %.1f to %.1f %%, "
                "%d differ\n",
                which, threads, GridName(), n, static_cast<long long>(hours), (n + stride - 1) / stride, lowest,
                highest, differ);
    if (differ != 0) {
        state.SkipWithError("the statistics differ from the plain loop");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["plain_s"] = plain_s / iterations;
    state.counters["plain_over_fast"] = plain_s / fast_s;
    state.counters["samples"] = static_cast<double>(n);
    state.counters["hours"] = static_cast<double>(hours);
    state.counters["threads"] = threads;
    state.counters["stride"] = static_cast<double>(stride);
}

void SpanArguments(benchmark::internal::Benchmark* b)
{
    const int all = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    for (int which = 0; which < 2; ++which)
        for (const int threads : {1, 2, all})
            b->Args({which, threads});
}

}  // namespace

BENCHMARK(BM_EarthProfile)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_NextLightChange)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SpanStats)->Apply(SpanArguments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
