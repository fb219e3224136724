// The light of the longest profile (5761 samples): the fast march against the plain march of
// every step (SampleSunPlain, the definition), timed side by side in the same loop and checked
// sample for sample before the timings. Two kinds of profile, each at four moments:
// - grazing: 179.99 degrees of the great circle tilted 2 degrees from the terminator, so that
//   the Sun stands between 0 and 2 degrees above every sample;
// - below: the same for the Sun between 0 and 2 degrees below every sample, whose rays start
//   downward and are marched too: the light is decided by the ray alone;
// - high: 5761 samples over the 140 degrees of a great circle centred on the subsolar point,
//   the Sun 20 degrees or more above every one (a path of 180 degrees cannot have that: its
//   ends are antipodes, and the Sun below the horizon at one of them).
// On the real elevation grid when the build made it, else on the synthetic grid of the tests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "terrain/sunlight.h"
#include "terrain/transect.h"
#include "tests/support/sun_terrain.h"

namespace {

const UtcSeconds MOMENTS[] = {1797595200, 1500000000, 1600000000, 1700000000};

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

ElevationProfile GrazingProfile(const SunPosition& sun)
{
    double a_lon, a_lat, b_lon, b_lat;
    GrazingTransect(sun, 2.0, a_lon, a_lat, b_lon, b_lat);
    ElevationProfile profile;
    SampleTransect(profile, {a_lon, a_lat}, {b_lon, b_lat}, TerrainData{ByteSpan(), Grid()});
    return profile;
}

// The grazing transect of the Sun's antipode: the Sun between 0 and 2 degrees below.
ElevationProfile BelowProfile(const SunPosition& sun)
{
    SunPosition opposite = sun;
    opposite.x = -sun.x, opposite.y = -sun.y, opposite.z = -sun.z;
    return GrazingProfile(opposite);
}

ElevationProfile HighProfile(const SunPosition& sun)
{
    // A direction w across s, then s cos f + w sin f for f from -70 to 70 degrees.
    const double s[3] = {sun.x, sun.y, sun.z};
    double w[3] = {s[1] * 0.8 - s[2] * 0.5, s[2] * 0.3 - s[0] * 0.8, s[0] * 0.5 - s[1] * 0.3};
    const double n = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (double& x : w)
        x /= n;
    ElevationProfile profile;
    for (int i = 0; i <= 5760; ++i) {
        const double f = (-70.0 + 140.0 * i / 5760.0) * 3.14159265358979323846 / 180.0;
        double p[3];
        for (int j = 0; j < 3; ++j)
            p[j] = std::cos(f) * s[j] + std::sin(f) * w[j];
        const double lon = std::atan2(p[1], p[0]) * 180.0 / 3.14159265358979323846;
        const double lat = std::atan2(p[2], std::hypot(p[0], p[1])) * 180.0 / 3.14159265358979323846;
        profile.samples.push_back({lon, lat, ElevationAt(Grid(), lon, lat)});
    }
    return profile;
}

std::vector<SampleSun> Plain(const ElevationProfile& profile, const SunPosition& sun, double top)
{
    std::vector<SampleSun> out;
    out.reserve(profile.samples.size());
    for (const ProfileSample& s : profile.samples)
        out.push_back(SampleSunPlain(sun, s, Grid(), top));
    return out;
}

// The fast march timed (the benchmark's own time), the plain one beside it in every
// iteration, their ratio as a counter.
void Run(benchmark::State& state, const char* kind, ElevationProfile (*make)(const SunPosition&))
{
    const SunPosition sun = SunAt(MOMENTS[state.range(0)]);
    const ElevationProfile profile = make(sun);
    const double top = DecodeElevation(Maxima().highest);
    std::vector<SampleSun> fast;
    ComputeProfileSun(profile, sun, Maxima(), top, fast);
    const std::vector<SampleSun> plain = Plain(profile, sun, top);
    int differ = 0, lit = 0, shadow = 0, night = 0;
    double lowest = 90.0, highest = -90.0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        differ += fast[i].light != plain[i].light || fast[i].elevation_deg != plain[i].elevation_deg;
        lit += plain[i].light == SampleLight::Lit;
        shadow += plain[i].light == SampleLight::Shadow;
        night += plain[i].light == SampleLight::Night;
        lowest = std::fmin(lowest, plain[i].elevation_deg);
        highest = std::fmax(highest, plain[i].elevation_deg);
    }
    // Once for each profile, however often the library calls this.
    static bool told[3][std::size(MOMENTS)] = {};
    bool& already = told[kind[0] == 'h' ? 1 : kind[0] == 'b' ? 2 : 0][state.range(0)];
    if (!already)
        std::printf("sun agreement: %s %d (%s grid): %zu samples, Sun %.4f to %.4f deg, %d lit, %d in shadow, "
                    "%d at night, %d differ\n",
                    kind, static_cast<int>(state.range(0)), RealElevationBlock() ? "real" : "synthetic", plain.size(),
                    lowest, highest, lit, shadow, night, differ);
    already = true;
    if (differ != 0) {
        state.SkipWithError("the fast march differs from the definition");
        return;
    }
    double fast_s = 0.0, plain_s = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ComputeProfileSun(profile, sun, Maxima(), top, fast);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fast.data());
        const std::vector<SampleSun> again = Plain(profile, sun, top);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(again.data());
        const double f = std::chrono::duration<double>(t1 - t0).count();
        fast_s += f;
        plain_s += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(f);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain_s / n * 1e3;
    state.counters["plain_over_fast"] = plain_s / fast_s;
    state.counters["samples"] = static_cast<double>(profile.samples.size());
    state.counters["lit"] = lit;
    state.counters["shadow"] = shadow;
    state.counters["night"] = night;
    state.counters["sun_lowest_deg"] = lowest;
    state.counters["sun_highest_deg"] = highest;
}

void BM_SunGrazing(benchmark::State& state)
{
    Run(state, "grazing", GrazingProfile);
}

void BM_SunBelow(benchmark::State& state)
{
    Run(state, "below", BelowProfile);
}

void BM_SunHigh(benchmark::State& state)
{
    Run(state, "high", HighProfile);
}

// Once per run, not at each light computation: what the first light of a run costs.
void BM_SunMaximaBuild(benchmark::State& state)
{
    const ByteSpan grid = Grid();
    ElevationMaxima m;
    for (auto _ : state) {
        BuildElevationMaxima(grid, m);
        benchmark::DoNotOptimize(m.blocks.data());
    }
    state.counters["bytes"] = static_cast<double>((m.blocks.size() + m.row_highest.size()) * sizeof(std::uint16_t));
}

}  // namespace

// A fixed count of iterations: each carries a plain march of up to a tenth of a second.
BENCHMARK(BM_SunGrazing)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SunBelow)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SunHigh)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SunMaximaBuild)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
