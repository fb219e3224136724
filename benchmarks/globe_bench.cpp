// The globe's raster rebuild against the map's rebuild of the same panel and zoom, the two
// alternated in one loop, and the per-pixel inverse (GlobePixelsDirect, an asin, an atan2 and
// their sines per pixel) beside the globe's rebuild. Before timing, every panel and zoom is
// checked to give the per-pixel inverse's buffer exactly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "render/globe_raster.h"
#include "render/map_raster.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/map_view.h"

namespace {

constexpr std::pair<int, int> PANELS[] = {{760, 292}, {1880, 790}, {3800, 1870}};
constexpr int ZOOMS[] = {1, 4, 64};

// A centre off the axes, the map benchmark's, so that at zoom 1 the limb and the
// antimeridian are in the panel; the pole views are checked for identity too.
constexpr double CENTRE_LON = 37.25;
constexpr double CENTRE_LAT = -12.5;

void SetUpPanel(int width, int height, int zoom, double lon = CENTRE_LON, double lat = CENTRE_LAT)
{
    Terrain = BenchTerrain();
    MapRect = {20, 114, 20 + width, 114 + height};
    View = {lon, lat, static_cast<double>(zoom)};
    NormalizeView();
    LightOn = false;
}

std::vector<std::uint32_t> Direct;

double SecondsOf(void (*work)())
{
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::DoNotOptimize(MapPixels.data());
    benchmark::DoNotOptimize(Direct.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `measured` and `beside` in turn, in alternating order, every iteration (as the map's
// benchmark does): the time is `measured`'s, the counter `beside_name` is `beside`'s.
void Alternate(benchmark::State& state, void (*measured)(), void (*beside)(), const char* beside_name)
{
    double beside_seconds = 0;
    bool beside_first = false;
    for (auto _ : state) {
        double seconds = 0;
        if (beside_first) {
            beside_seconds += SecondsOf(beside);
            seconds = SecondsOf(measured);
        } else {
            seconds = SecondsOf(measured);
            beside_seconds += SecondsOf(beside);
        }
        beside_first = !beside_first;
        state.SetIterationTime(seconds);
    }
    state.counters[beside_name] = benchmark::Counter(beside_seconds, benchmark::Counter::kAvgIterations);
}

void GlobeNow()
{
    GlobeOn = true;
    MapDirty = true;
    RebuildMapPixels();
}

void MapNow()
{
    GlobeOn = false;
    MapDirty = true;
    RebuildMapPixels();
}

void DirectNow()
{
    GlobeOn = true;
    GlobePixelsDirect(Direct);
}

void SetUpPanel(const benchmark::State& state)
{
    SetUpPanel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
}

// The globe's rebuild, with the map's rebuild of the same panel and zoom beside it.
void BM_GlobeRebuild(benchmark::State& state)
{
    SetUpPanel(state);
    GlobeNow();
    MapNow();
    Alternate(state, GlobeNow, MapNow, "map");
    GlobeOn = false;
}

// The per-pixel inverse, with the globe's rebuild beside it.
void BM_GlobePerPixel(benchmark::State& state)
{
    SetUpPanel(state);
    GlobeNow();
    Alternate(state, DirectNow, GlobeNow, "globe");
    GlobeOn = false;
}

void RegisterAll()
{
    for (const auto& [w, h] : PANELS)
        for (const int zoom : ZOOMS) {
            benchmark::RegisterBenchmark("BM_GlobeRebuild", BM_GlobeRebuild)
                ->Args({w, h, zoom})
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime();
            benchmark::RegisterBenchmark("BM_GlobePerPixel", BM_GlobePerPixel)
                ->Args({w, h, zoom})
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime();
        }
}

bool SameBuffers()
{
    struct Centre {
        double lon, lat;
    };
    const Centre centres[] = {{CENTRE_LON, CENTRE_LAT}, {0, 90}, {-101.5, -90}, {179.5, 88.5}};
    for (const auto& [w, h] : PANELS)
        for (const int zoom : ZOOMS)
            for (const Centre c : centres) {
                SetUpPanel(w, h, zoom, c.lon, c.lat);
                GlobeNow();
                DirectNow();
                const bool same = MapPixels == Direct;
                std::printf("identical %dx%d zoom %d centre %g %g: %s\n", w, h, zoom, c.lon, c.lat,
                            same ? "yes" : "NO");
                if (!same)
                    return false;
            }
    GlobeOn = false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!SameBuffers())
        return 1;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
