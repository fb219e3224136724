// The map's light for one moment: a rebuild of the map raster at a new moment, when every cell
// in view is to be lit (the light of the cells kept from an earlier moment dropped), on the
// program's workers (as many as it starts on this machine) and on one thread, against the plain
// march (PointLightPlain, the definition) of every cell in view on one thread, and against the
// rebuild with light off. The cells' light is checked against the plain march cell for cell
// before the timings. On the real elevation grid when the build made it, else on the synthetic
// grid of the tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "render/map_light.h"
#include "render/map_raster.h"
#include "terrain/light_state.h"
#include "terrain/map_view.h"
#include "terrain/sunlight.h"
#include "tests/support/sun_terrain.h"

namespace {

ByteSpan Grid()
{
    const std::vector<std::uint8_t>* real = RealElevationBlock();
    return real ? ByteSpan(*real) : ByteSpan(FeatureElevationBlock());
}

struct BenchView {
    int width, height;
    double lon, lat, zoom;
    double sun_elevation_deg, sun_azimuth_deg;  // at the view's centre
    const char* what;
};

// The Sun on or near the horizon of the view's centre: the terminator crosses every view, where
// the rays are longest. Copernicus at a low Sun, and the south pole's rims.
const BenchView VIEWS[] = {
    {760, 292, -20.0, 9.6, 1, 0.5, 95, "whole globe, terminator through Copernicus"},
    {760, 292, -20.0, 9.6, 8, 1.5, 95, "Copernicus at a low Sun"},
    {760, 292, 0.0, -89.5, 4, 0.0, 45, "the south pole"},
    {1880, 790, -20.0, 9.6, 1, 0.5, 95, "whole globe, terminator through Copernicus"},
    {1880, 790, -20.0, 9.6, 4, 0.5, 95, "terminator through Copernicus"},
    {1880, 790, -20.0, 9.6, 64, 0.5, 95, "Copernicus at a grazing Sun"},
};

unsigned Processors()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// The program's run: the calling thread and the workers it starts, as many as CellLightWorkers
// says for this machine (the Windows program starts its threads the same way).
bool RunOnThreads(CellLightWork& work)
{
    const int n = CellLightWorkers(work.Cells(), static_cast<int>(Processors()));
    std::vector<std::thread> workers;
    for (int i = 1; i < n; ++i)
        workers.emplace_back([&work] { LightCellRows(work); });
    LightCellRows(work);
    for (std::thread& t : workers)
        t.join();
    return true;
}

void SetUp(const BenchView& v)
{
    Terrain = {ByteSpan(BenchReliefBlock()), Grid()};
    MapRect = {20, 114, 20 + v.width, 114 + v.height};
    View = {v.lon, v.lat, v.zoom};
    NormalizeView();
    Sun = SunOver(v.lon, v.lat, v.sun_elevation_deg, v.sun_azimuth_deg);
    LightOn = true;
}

// The distinct cells in view, as the raster finds them.
void CellsInView(std::vector<std::int32_t>& columns, std::vector<std::int32_t>& rows)
{
    const double ppd = PixelsPerDegree();
    const double cx = (MapRect.left + MapRect.right) * 0.5;
    const double cy = (MapRect.top + MapRect.bottom) * 0.5;
    columns.clear();
    rows.clear();
    for (std::int32_t x = MapRect.left; x < MapRect.right; ++x) {
        const double dx = x - cx;
        if (180.0 * ppd >= std::fabs(dx))
            columns.push_back(GridColumn(dx / ppd + View.centre_lon, ELEVATION_COLUMNS));
    }
    for (std::int32_t y = MapRect.top; y < MapRect.bottom; ++y) {
        const double lat = View.centre_lat - (y - cy) / ppd;
        if (std::fabs(lat) <= 90.0)
            rows.push_back(GridRow(lat, ELEVATION_ROWS));
    }
    for (std::vector<std::int32_t>* v : {&columns, &rows}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

// Another moment and back: the kept light is dropped, and the next rebuild lights every cell.
void ForgetLight()
{
    const SunPosition kept = Sun;
    Sun.x = -Sun.x;
    MatchCellLight();
    Sun = kept;
}

double RebuildAtNewMomentMs()
{
    ForgetLight();
    const auto start = std::chrono::steady_clock::now();
    MapDirty = true;
    RebuildMapPixels();
    benchmark::DoNotOptimize(MapPixels.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct PlainResult {
    double ms;
    std::size_t cells, lit, lit_below_horizon, unlit_above_horizon, differ;
};

// Every cell in view by the definition, on one thread, against what the map keeps.
PlainResult PlainMarch()
{
    std::vector<std::int32_t> columns, rows;
    CellsInView(columns, rows);
    const double top = DecodeElevation(GridMaxima(Terrain.elevation).highest);
    std::vector<std::uint8_t> lit(columns.size() * rows.size());
    const auto start = std::chrono::steady_clock::now();
    std::size_t i = 0;
    for (const std::int32_t r : rows)
        for (const std::int32_t c : columns) {
            const double lon = -180.0 + (c + 0.5) / 16.0;
            const double lat = 90.0 - (r + 0.5) / 16.0;
            lit[i++] = PointLightPlain(Sun, lon, lat, ElevationAt(Terrain.elevation, lon, lat), Terrain.elevation,
                                       top) == SampleLight::Lit;
        }
    PlainResult p = {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                     lit.size(),
                     0,
                     0,
                     0,
                     0};
    i = 0;
    for (const std::int32_t r : rows)
        for (const std::int32_t c : columns) {
            const bool is_lit = lit[i++] != 0;
            const double lon = -180.0 + (c + 0.5) / 16.0;
            const double lat = 90.0 - (r + 0.5) / 16.0;
            const bool above = SunElevationDeg(Sun, lon, lat) > 0;
            p.lit += is_lit;
            p.lit_below_horizon += is_lit && !above;
            p.unlit_above_horizon += !is_lit && above;
            p.differ +=
                (KnownCellLight(c, r) == CellLight::Lit) != is_lit || KnownCellLight(c, r) == CellLight::Unknown;
        }
    return p;
}

// The rebuild at a new moment on the program's workers, with the same on one thread, the
// plain march of every cell in view and the rebuild with light off as counters (ms).
void BM_MapLight(benchmark::State& state)
{
    const BenchView& v = VIEWS[state.range(0)];
    SetUp(v);
    CellLightHooks.run = RunOnThreads;
    RebuildAtNewMomentMs();
    const PlainResult plain = PlainMarch();
    double total = 0, one_thread = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        CellLightHooks.run = RunOnThreads;
        const double ms = RebuildAtNewMomentMs();
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        CellLightHooks.run = nullptr;
        one_thread += RebuildAtNewMomentMs();
        ++n;
    }
    CellLightHooks.run = nullptr;
    LightOn = false;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        MapDirty = true;
        RebuildMapPixels();
    }
    const double off_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 10;
    std::printf("map light %dx%d zoom %g (%s): %zu cells, %zu lit (%zu with the Sun below their plane), %zu unlit "
                "with it above; %zu differ from the plain march\n",
                v.width, v.height, v.zoom, v.what, plain.cells, plain.lit, plain.lit_below_horizon,
                plain.unlit_above_horizon, plain.differ);
    state.counters["cells"] = static_cast<double>(plain.cells);
    state.counters["differ"] = static_cast<double>(plain.differ);
    state.counters["workers"] = CellLightWorkers(plain.cells, static_cast<int>(Processors()));
    state.counters["plain_ms"] = plain.ms;
    state.counters["one_thread_ms"] = n > 0 ? one_thread / static_cast<double>(n) : 0;
    state.counters["light_off_ms"] = off_ms;
    state.counters["plain_over_fast"] = n > 0 ? plain.ms / (total / static_cast<double>(n)) : 0;
    state.counters["memory_bytes"] = static_cast<double>(CellLightMemory());
}

}  // namespace

BENCHMARK(BM_MapLight)
    ->DenseRange(0, std::size(VIEWS) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
