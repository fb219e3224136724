// The globe's raster rebuild against the map's rebuild of the same panel and zoom, the two
// alternated in one loop, and the per-pixel inverse (GlobePixelsDirect, an asin, an atan2 and
// their sines per pixel) beside the globe's rebuild; with light off, and with light on and the
// cells' light kept. The globe's rebuild is timed on 1 thread, on 2 and on as many as the
// program gives it on this machine; the map's rebuild always on the one thread it has. Before
// timing, every panel and zoom is checked to give the per-pixel inverse's buffer exactly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "alternate.h"
#include "bench_data.h"
#include "render/globe_raster.h"
#include "render/map_light.h"
#include "render/map_raster.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/map_view.h"
#include "terrain/sun.h"

namespace {

constexpr std::pair<int, int> PANELS[] = {{760, 292}, {1880, 790}, {3800, 1870}};
constexpr int ZOOMS[] = {1, 4, 64};

// A centre off the axes, the map benchmark's, so that at zoom 1 the limb and the
// antimeridian are in the panel; the pole views are checked for identity too.
constexpr double CENTRE_LON = 37.25;
constexpr double CENTRE_LAT = -12.5;

// The threads the globe's rows get: the calling thread and Threads - 1 of its own, kept from
// one rebuild to the next as the program keeps them, each woken for a rebuild that wants it.
int Threads = 1;

struct RowsThread {
    std::mutex lock;
    std::condition_variable changed;
    GlobeWork* work = nullptr;  // set: rows to take; back to null when done
};
// Never destroyed: its threads wait on it until the process ends.
std::vector<RowsThread*>& Pool = *new std::vector<RowsThread*>;

void RowsThreadLoop(RowsThread& t)
{
    for (;;) {
        GlobeWork* work = nullptr;
        {
            std::unique_lock<std::mutex> hold(t.lock);
            t.changed.wait(hold, [&t] { return t.work != nullptr; });
            work = t.work;
        }
        GlobeRows(*work);
        {
            const std::lock_guard<std::mutex> hold(t.lock);
            t.work = nullptr;
        }
        t.changed.notify_all();
    }
}

void RunRows(GlobeWork& work)
{
    while (static_cast<int>(Pool.size()) < Threads - 1) {
        Pool.push_back(new RowsThread);
        std::thread(RowsThreadLoop, std::ref(*Pool.back())).detach();
    }
    for (int i = 0; i < Threads - 1; ++i) {
        RowsThread& t = *Pool[static_cast<std::size_t>(i)];
        {
            const std::lock_guard<std::mutex> hold(t.lock);
            t.work = &work;
        }
        t.changed.notify_all();
    }
    GlobeRows(work);
    for (int i = 0; i < Threads - 1; ++i) {
        RowsThread& t = *Pool[static_cast<std::size_t>(i)];
        std::unique_lock<std::mutex> hold(t.lock);
        t.changed.wait(hold, [&t] { return t.work == nullptr; });
    }
}

// 0 stands for the program's own count on this machine.
void UseThreads(int threads, int width, int height)
{
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    Threads = threads > 0 ? threads
                          : GlobeWorkers(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                         std::min(processors, 8));
    GlobeRasterHooks = {Threads > 1 ? RunRows : nullptr};
}

void SetUpPanel(int width, int height, int zoom, double lon = CENTRE_LON, double lat = CENTRE_LAT)
{
    Terrain = BenchTerrain();
    MapRect = {20, 114, 20 + width, 114 + height};
    View = {lon, lat, static_cast<double>(zoom)};
    NormalizeView();
    LightOn = false;
    Sun = SunOnHorizonOf(CENTRE_LON, CENTRE_LAT);
}

std::vector<std::uint32_t> Direct;

// Alternate, with the threads the globe's rows had beside the figures.
void AlternateOnThreads(benchmark::State& state, void (*measured)(), void (*beside)(), const char* beside_name)
{
    Alternate(state, measured, beside, beside_name);
    state.counters["threads"] = Threads;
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

void SetUpPanel(const benchmark::State& state, bool light)
{
    const auto w = static_cast<int>(state.range(0));
    const auto h = static_cast<int>(state.range(1));
    SetUpPanel(w, h, static_cast<int>(state.range(2)));
    UseThreads(state.range(3) >= 0 ? static_cast<int>(state.range(3)) : 1, w, h);
    LightOn = light;
    // The light of every cell in view kept before the timing, as in the frames of a pan.
    GlobeNow();
    MapNow();
}

// The globe's rebuild, with the map's rebuild of the same panel and zoom beside it.
void BM_GlobeRebuild(benchmark::State& state)
{
    SetUpPanel(state, false);
    AlternateOnThreads(state, GlobeNow, MapNow, "map");
    GlobeOn = false;
}

void BM_GlobeLitRebuild(benchmark::State& state)
{
    SetUpPanel(state, true);
    AlternateOnThreads(state, GlobeNow, MapNow, "map");
    GlobeOn = false;
    LightOn = false;
}

// The per-pixel inverse, with the globe's rebuild on one thread beside it.
void BM_GlobePerPixel(benchmark::State& state)
{
    SetUpPanel(state, false);
    AlternateOnThreads(state, DirectNow, GlobeNow, "globe");
    GlobeOn = false;
}

void BM_GlobeLitPerPixel(benchmark::State& state)
{
    SetUpPanel(state, true);
    AlternateOnThreads(state, DirectNow, GlobeNow, "globe");
    GlobeOn = false;
    LightOn = false;
}

void RegisterAll()
{
    for (const auto& [w, h] : PANELS)
        for (const int zoom : ZOOMS) {
            for (const int threads : {1, 2, 0}) {
                benchmark::RegisterBenchmark("BM_GlobeRebuild", BM_GlobeRebuild)
                    ->Args({w, h, zoom, threads})
                    ->Unit(benchmark::kMicrosecond)
                    ->UseManualTime();
                benchmark::RegisterBenchmark("BM_GlobeLitRebuild", BM_GlobeLitRebuild)
                    ->Args({w, h, zoom, threads})
                    ->Unit(benchmark::kMicrosecond)
                    ->UseManualTime();
            }
            benchmark::RegisterBenchmark("BM_GlobePerPixel", BM_GlobePerPixel)
                ->Args({w, h, zoom, 1})
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime();
            benchmark::RegisterBenchmark("BM_GlobeLitPerPixel", BM_GlobeLitPerPixel)
                ->Args({w, h, zoom, 1})
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime();
        }
}

bool SameBuffers()
{
    struct Centre {
        double lon, lat;
    };
    const Centre centres[] = {{CENTRE_LON, CENTRE_LAT}, {0, 90}, {-101.5, -90}, {179.5, 88.5}, {-180, 21}};
    for (const auto& [w, h] : PANELS)
        for (const int zoom : ZOOMS)
            for (const Centre c : centres)
                for (const bool light : {false, true})
                    for (const int threads : {1, 0}) {
                        SetUpPanel(w, h, zoom, c.lon, c.lat);
                        UseThreads(threads, w, h);
                        LightOn = light;
                        GlobeNow();
                        DirectNow();
                        const bool same = MapPixels == Direct;
                        std::printf("identical %dx%d zoom %d centre %g %g light %s threads %d: %s\n", w, h, zoom, c.lon,
                                    c.lat, light ? "on" : "off", Threads, same ? "yes" : "NO");
                        if (!same)
                            return false;
                    }
    GlobeOn = false;
    LightOn = false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!SameBuffers())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
