// The map raster rebuild against its limit (one value written to every pixel of the same
// buffer) and against the naive rebuild that projects and looks up every pixel on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_data.h"
#include "render/map_raster.h"
#include "terrain/map_view.h"

namespace {

void SetUpPanel(const benchmark::State& state)
{
    Terrain = BenchTerrain();
    const auto w = static_cast<std::int32_t>(state.range(0));
    const auto h = static_cast<std::int32_t>(state.range(1));
    MapRect = {20, 114, 20 + w, 114 + h};
    // A centre off the axes so that the globe's edges and the antimeridian fall inside the panel.
    View = {37.25, -12.5, static_cast<double>(state.range(2))};
    NormalizeView();
}

// One pixel at a time through the inverse projection and both grid lookups.
void RebuildPerPixel()
{
    const std::int32_t width = MapRect.right - MapRect.left;
    const std::int32_t height = MapRect.bottom - MapRect.top;
    MapPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t* out = MapPixels.data();
    for (std::int32_t y = MapRect.top; y < MapRect.bottom; ++y)
        for (std::int32_t x = MapRect.left; x < MapRect.right; ++x) {
            const GeoHit hit = ScreenToGeo({x, y});
            *out++ = hit.valid ? ReliefColor(Terrain.relief, GridColumn(hit.point.lon, RELIEF_COLUMNS),
                                             GridRow(hit.point.lat, RELIEF_ROWS))
                               : MAP_BACKGROUND_PIXEL;
        }
    MapDirty = false;
}

void BM_RebuildMapPixels(benchmark::State& state)
{
    SetUpPanel(state);
    RebuildMapPixels();
    for (auto _ : state) {
        MapDirty = true;
        RebuildMapPixels();
        benchmark::DoNotOptimize(MapPixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_FillMapPixels(benchmark::State& state)
{
    SetUpPanel(state);
    RebuildMapPixels();
    for (auto _ : state) {
        std::fill(MapPixels.begin(), MapPixels.end(), MAP_BACKGROUND_PIXEL);
        benchmark::DoNotOptimize(MapPixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_PerPixelRebuild(benchmark::State& state)
{
    SetUpPanel(state);
    for (auto _ : state) {
        RebuildPerPixel();
        benchmark::DoNotOptimize(MapPixels.data());
        benchmark::ClobberMemory();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const auto& size : {std::pair{760, 292}, std::pair{1880, 790}, std::pair{3800, 1870}})
        for (int zoom : {1, 4, 64})
            b->Args({size.first, size.second, zoom});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RebuildMapPixels)->Apply(Sizes);
BENCHMARK(BM_FillMapPixels)->Apply(Sizes);
BENCHMARK(BM_PerPixelRebuild)->Apply(Sizes);

// The naive rebuild is the reference for what every pixel must show: check once, at every
// size and zoom, that the separable rebuild gives the identical buffer.
bool SameAsPerPixel()
{
    Terrain = BenchTerrain();
    for (const auto& size : {std::pair{760, 292}, std::pair{1880, 790}, std::pair{3800, 1870}})
        for (int zoom : {1, 4, 64}) {
            MapRect = {20, 114, 20 + size.first, 114 + size.second};
            View = {37.25, -12.5, static_cast<double>(zoom)};
            NormalizeView();
            RebuildMapPixels();
            const std::vector<std::uint32_t> separable = MapPixels;
            RebuildPerPixel();
            if (separable != MapPixels) {
                std::printf("identical %dx%d zoom %d: NO\n", size.first, size.second, zoom);
                return false;
            }
            std::printf("identical %dx%d zoom %d: yes\n", size.first, size.second, zoom);
        }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!SameAsPerPixel())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
