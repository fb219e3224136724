// The per-frame geometry that is not cached: the overlay's path through every sample and
// the chart's vertex list, for the longest profile (5761 samples) in the start layout.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_data.h"
#include "render/chart_geometry.h"
#include "render/overlay_geometry.h"
#include "terrain/map_view.h"

namespace {

void SetUpLongestProfile()
{
    Terrain = BenchTerrain();
    MapRect = {20, 114, 780, 406};
    ProfileRect = {20, 449, 780, 544};
    View = MapView{};
    SampleTransect(Profile, {0.0, 0.0}, {180.0, 0.0}, Terrain);
}

void BM_OverlayPath(benchmark::State& state)
{
    SetUpLongestProfile();
    for (auto _ : state) {
        std::int64_t sum = 0;
        TraceMapPath([&](PixelPoint p) { sum += p.x - p.y; }, [&](PixelPoint p) { sum += p.x + p.y; });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["samples"] = static_cast<double>(Profile.samples.size());
}

void BM_ChartVertices(benchmark::State& state)
{
    SetUpLongestProfile();
    for (auto _ : state) {
        auto vertices = ChartVertices();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["samples"] = static_cast<double>(Profile.samples.size());
}

BENCHMARK(BM_OverlayPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartVertices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
