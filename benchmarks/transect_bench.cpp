// The transect sampler against a general geodesic library on the same sphere, and against
// the floor: the mathematics calls and grid reads that any sampler of this kind makes.
#include <benchmark/benchmark.h>

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_data.h"
#include "terrain/transect.h"

namespace {

struct Transect {
    const char* name;
    GeoPoint a, b;
    double azimuth_deg;  // direction of our path at A, for the library's line
};

// The start transect, and an antipodal one whose path runs north over the pole.
const Transect TRANSECTS[] = {
    {"default", {-18.0, 7.0}, {9.0, 4.0}, 0.0},
    {"antipodal", {0.0, 0.0}, {180.0, 0.0}, 0.0},
};

constexpr double DEG = 0.017453292519943295;

GeographicLib::GeodesicLine LibraryLine(const GeographicLib::Geodesic& g, const Transect& t)
{
    if (t.b.lon - t.a.lon == 180.0)  // no unique geodesic: follow ours, due north
        return g.ArcDirectLine(t.a.lat, t.a.lon, t.azimuth_deg, 180.0);
    return g.InverseLine(t.a.lat, t.a.lon, t.b.lat, t.b.lon);
}

void BM_SampleTransect(benchmark::State& state)
{
    const Transect& t = TRANSECTS[state.range(0)];
    const TerrainData terrain = BenchTerrain();
    ElevationProfile profile;
    SampleTransect(profile, t.a, t.b, terrain);
    for (auto _ : state) {
        SampleTransect(profile, t.a, t.b, terrain);
        benchmark::DoNotOptimize(profile.samples.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(t.name);
    state.counters["samples"] = static_cast<double>(profile.samples.size());
}

// The library's line on a sphere of the lunar radius (flattening 0), the same number of
// evenly spaced positions, and the same elevation lookups.
void BM_GeodesicLibrary(benchmark::State& state)
{
    const Transect& t = TRANSECTS[state.range(0)];
    const TerrainData terrain = BenchTerrain();
    ElevationProfile reference;
    SampleTransect(reference, t.a, t.b, terrain);
    const int n = static_cast<int>(reference.samples.size()) - 1;
    const GeographicLib::Geodesic geod(LUNAR_RADIUS_KM * 1000.0, 0.0);
    std::vector<ProfileSample> samples(static_cast<std::size_t>(n) + 1);
    for (auto _ : state) {
        const GeographicLib::GeodesicLine line = LibraryLine(geod, t);
        const double arc = line.Arc();
        for (int i = 0; i <= n; ++i) {
            double lat, lon;
            line.ArcPosition(static_cast<double>(i) * arc / n, lat, lon);
            samples[static_cast<std::size_t>(i)] = {lon, lat, ElevationAt(terrain.elevation, lon, lat)};
        }
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(t.name);
}

// What the algorithm cannot do without: per sample one sine, one cosine, two arc
// tangents, one hypotenuse and one grid read.
void BM_TransectFloor(benchmark::State& state)
{
    const Transect& t = TRANSECTS[state.range(0)];
    const TerrainData terrain = BenchTerrain();
    ElevationProfile reference;
    SampleTransect(reference, t.a, t.b, terrain);
    const int n = static_cast<int>(reference.samples.size()) - 1;
    std::vector<ProfileSample> samples(static_cast<std::size_t>(n) + 1);
    const double step = 1.0 / 32.0 * DEG;
    for (auto _ : state) {
        for (int i = 0; i <= n; ++i) {
            const double sigma = i * step;
            const double c = std::cos(sigma);
            const double s = std::sin(sigma);
            const double lon = std::atan2(s, c) / DEG;
            const double lat = std::atan2(c * 0.5, std::hypot(s, c)) / DEG;
            samples[static_cast<std::size_t>(i)] = {lon, lat, ElevationAt(terrain.elevation, lon, lat)};
        }
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(t.name);
}

BENCHMARK(BM_SampleTransect)->Arg(0)->Arg(1);
BENCHMARK(BM_GeodesicLibrary)->Arg(0)->Arg(1);
BENCHMARK(BM_TransectFloor)->Arg(0)->Arg(1);

// Agreement with the library, printed once before the timings: the largest angle between
// our samples and its positions, and our length against its distance.
void ReportAgreement()
{
    const TerrainData terrain = BenchTerrain();
    const GeographicLib::Geodesic geod(LUNAR_RADIUS_KM * 1000.0, 0.0);
    for (const Transect& t : TRANSECTS) {
        ElevationProfile profile;
        SampleTransect(profile, t.a, t.b, terrain);
        const int n = static_cast<int>(profile.samples.size()) - 1;
        const GeographicLib::GeodesicLine line = LibraryLine(geod, t);
        double worst = 0.0;
        for (int i = 0; i <= n; ++i) {
            double lat, lon;
            line.ArcPosition(static_cast<double>(i) * line.Arc() / n, lat, lon);
            const ProfileSample& s = profile.samples[static_cast<std::size_t>(i)];
            const double x1 = std::cos(s.lat * DEG) * std::cos(s.lon * DEG),
                         y1 = std::cos(s.lat * DEG) * std::sin(s.lon * DEG), z1 = std::sin(s.lat * DEG);
            const double x2 = std::cos(lat * DEG) * std::cos(lon * DEG), y2 = std::cos(lat * DEG) * std::sin(lon * DEG),
                         z2 = std::sin(lat * DEG);
            const double angle = 2.0 * std::asin(std::hypot(std::hypot(x1 - x2, y1 - y2), z1 - z2) / 2.0) / DEG;
            worst = std::fmax(worst, angle);
        }
        std::printf("agreement %s samples=%d max_position_difference_deg=%.3e length_km=%.9f library_km=%.9f\n", t.name,
                    n + 1, worst, profile.length_km, line.Distance() / 1000.0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ReportAgreement();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
