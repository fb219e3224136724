// The map raster rebuild against its floor, the gather: a loop that reads exactly the
// texel bytes the frame shows and writes every pixel, with the column offsets and the row
// starts handed to it ready-made. The rebuild does the same reads and stores and, on top,
// works out those tables, so it can only beat the floor by not reading where a panel row
// shows the texel row of the row above it. Also measured: the naive rebuild that projects
// and looks up every pixel on its own, and a plain fill of the buffer (the store bandwidth,
// a figure to read beside the others, not a limit the rebuild can reach: at low zoom a frame
// reads megabytes of relief cache lines scattered over hundreds of texel rows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "alternate.h"
#include "bench_data.h"
#include "render/map_raster.h"
#include "terrain/light_state.h"
#include "terrain/map_view.h"
#include "terrain/sunlight.h"

namespace {

constexpr std::pair<int, int> PANELS[] = {{760, 292}, {1880, 790}, {3800, 1870}};
constexpr int ZOOMS[] = {1, 4, 64};

// A centre off the axes so that the globe's edges and the antimeridian fall inside the panel.
constexpr double CENTRE_LON = 37.25;
constexpr double CENTRE_LAT = -12.5;

void SetUpPanel(int width, int height, int zoom)
{
    Terrain = BenchTerrain();
    MapRect = {20, 114, 20 + width, 114 + height};
    View = {CENTRE_LON, CENTRE_LAT, static_cast<double>(zoom)};
    NormalizeView();
    LightOn = false;
}

void SetUpPanel(const benchmark::State& state)
{
    SetUpPanel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
}

// The light of the elevation cell that holds p, by the definition's march from its centre.
bool UnlitByTheMarch(GeoPoint p)
{
    const double lon = -180.0 + (GridColumn(p.lon, ELEVATION_COLUMNS) + 0.5) / 16.0;
    const double lat = 90.0 - (GridRow(p.lat, ELEVATION_ROWS) + 0.5) / 16.0;
    return PointLightPlain(Sun, lon, lat, ElevationAt(Terrain.elevation, lon, lat), Terrain.elevation,
                           DecodeElevation(GridMaxima(Terrain.elevation).highest)) != SampleLight::Lit;
}

// One pixel at a time through the inverse projection and both grid lookups (and, with light,
// the march of the pixel's cell).
void RebuildPerPixel()
{
    const std::int32_t width = MapRect.right - MapRect.left;
    const std::int32_t height = MapRect.bottom - MapRect.top;
    MapPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t* out = MapPixels.data();
    for (std::int32_t y = MapRect.top; y < MapRect.bottom; ++y)
        for (std::int32_t x = MapRect.left; x < MapRect.right; ++x) {
            const GeoHit hit = ScreenToGeo({x, y});
            std::uint32_t pixel = hit.valid ? ReliefColor(Terrain.relief, GridColumn(hit.point.lon, RELIEF_COLUMNS),
                                                          GridRow(hit.point.lat, RELIEF_ROWS))
                                            : MAP_BACKGROUND_PIXEL;
            if (hit.valid && LightOn && UnlitByTheMarch(hit.point))
                pixel = NightPixel(pixel);
            *out++ = pixel;
        }
    MapDirty = false;
}

// What the frame shows, worked out before the gather is timed: the byte offset within a
// relief row of each column's texel (-1 off the globe), and the start of each panel row's
// texel row (null beyond a pole).
struct GatherTables {
    std::vector<std::int32_t> columns;
    std::vector<const std::uint8_t*> rows;
};

GatherTables MakeGatherTables()
{
    const std::int32_t width = MapRect.right - MapRect.left;
    const std::int32_t height = MapRect.bottom - MapRect.top;
    const double ppd = PixelsPerDegree();
    const double cx = (MapRect.left + MapRect.right) * 0.5;
    const double cy = (MapRect.top + MapRect.bottom) * 0.5;
    GatherTables t;
    t.columns.assign(static_cast<std::size_t>(width), -1);
    for (std::int32_t i = 0; i < width; ++i) {
        const double dx = (MapRect.left + i) - cx;
        if (180.0 * ppd >= std::fabs(dx))
            t.columns[static_cast<std::size_t>(i)] = GridColumn(dx / ppd + View.centre_lon, RELIEF_COLUMNS) * 3;
    }
    t.rows.assign(static_cast<std::size_t>(height), nullptr);
    for (std::int32_t r = 0; r < height; ++r) {
        const double lat = View.centre_lat - ((MapRect.top + r) - cy) / ppd;
        if (std::fabs(lat) <= 90.0)
            t.rows[static_cast<std::size_t>(r)] =
                Terrain.relief.data() + static_cast<std::size_t>(GridRow(lat, RELIEF_ROWS)) * RELIEF_ROW_STRIDE;
    }
    return t;
}

void Gather(const GatherTables& t, std::uint32_t* out)
{
    for (const std::uint8_t* const row : t.rows) {
        if (row == nullptr) {
            out = std::fill_n(out, t.columns.size(), MAP_BACKGROUND_PIXEL);
            continue;
        }
        for (const std::int32_t c : t.columns) {
            if (c < 0) {
                *out++ = MAP_BACKGROUND_PIXEL;
            } else {
                const std::uint8_t* const texel = row + c;
                *out++ = (std::uint32_t{texel[0]} << 16) | (std::uint32_t{texel[1]} << 8) | texel[2];
            }
        }
    }
}

// Panel rows that show the same texel row as the row above them: the rows the rebuild
// copies instead of gathering.
std::int64_t RepeatedRows(const GatherTables& t)
{
    std::int64_t repeated = 0;
    for (std::size_t r = 1; r < t.rows.size(); ++r)
        repeated += t.rows[r] != nullptr && t.rows[r] == t.rows[r - 1];
    return repeated;
}

GatherTables FloorTables;

void RebuildNow()
{
    MapDirty = true;
    RebuildMapPixels();
}

void GatherNow()
{
    Gather(FloorTables, MapPixels.data());
}

void RebuildNightNow()
{
    LightOn = true;
    MapDirty = true;
    RebuildMapPixels();
    LightOn = false;
}

// The rebuild with light on, the light of the cells in view kept (as in every frame of a pan,
// a hover or a zoom back, once the moment's light is known), with the rebuild without light
// beside it.
void BM_NightRebuild(benchmark::State& state)
{
    SetUpPanel(state);
    Sun = SunOnHorizonOf(CENTRE_LON, CENTRE_LAT);
    RebuildNightNow();
    Alternate(state, RebuildNightNow, RebuildNow, "plain");
}

// The rebuild, with the gather floor of the same frame beside it.
void BM_RebuildMapPixels(benchmark::State& state)
{
    SetUpPanel(state);
    RebuildMapPixels();
    FloorTables = MakeGatherTables();
    Alternate(state, RebuildNow, GatherNow, "floor");
    state.counters["rows"] = static_cast<double>(FloorTables.rows.size());
    state.counters["repeated_rows"] = static_cast<double>(RepeatedRows(FloorTables));
}

// The naive rebuild, with the rebuild beside it.
void BM_PerPixelRebuild(benchmark::State& state)
{
    SetUpPanel(state);
    RebuildMapPixels();
    Alternate(state, RebuildPerPixel, RebuildNow, "rebuild");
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

// The figures of one panel and zoom are registered next to each other, so that they run
// close together in time on a machine whose load drifts.
void RegisterAll()
{
    struct Kind {
        const char* name;
        void (*function)(benchmark::State&);
        bool alternating;
    };
    const Kind kinds[] = {
        {"BM_RebuildMapPixels", BM_RebuildMapPixels, true},
        {"BM_FillMapPixels", BM_FillMapPixels, false},
        {"BM_PerPixelRebuild", BM_PerPixelRebuild, true},
        {"BM_NightRebuild", BM_NightRebuild, true},
    };
    for (const auto& [w, h] : PANELS)
        for (const int zoom : ZOOMS)
            for (const Kind& kind : kinds) {
                benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(kind.name, kind.function);
                b->Args({w, h, zoom})->Unit(benchmark::kMicrosecond);
                if (kind.alternating)
                    b->UseManualTime();
            }
}

// The naive rebuild is the reference for what every pixel must show, and the gather must
// write the very same buffer or it is not the floor of this frame: check both once, at
// every size and zoom.
bool SameBuffers()
{
    for (const auto& [w, h] : PANELS)
        for (const int zoom : ZOOMS) {
            SetUpPanel(w, h, zoom);
            RebuildMapPixels();
            const std::vector<std::uint32_t> separable = MapPixels;
            RebuildPerPixel();
            const bool per_pixel_same = separable == MapPixels;
            std::fill(MapPixels.begin(), MapPixels.end(), 0u);
            Gather(MakeGatherTables(), MapPixels.data());
            const bool gather_same = separable == MapPixels;
            // With light, against the per-pixel rebuild that marches every pixel's cell.
            Sun = SunOnHorizonOf(CENTRE_LON, CENTRE_LAT);
            LightOn = true;
            RebuildMapPixels();
            const std::vector<std::uint32_t> night = MapPixels;
            RebuildPerPixel();
            LightOn = false;
            const bool night_same = night == MapPixels;
            // The terminator crosses the view: some pixels are shaded and some are not.
            std::size_t shaded = 0;
            for (std::size_t i = 0; i < night.size(); ++i)
                shaded += night[i] != separable[i];
            std::printf("identical %dx%d zoom %d: per-pixel %s, gather %s, night per-pixel %s\n", w, h, zoom,
                        per_pixel_same ? "yes" : "NO", gather_same ? "yes" : "NO", night_same ? "yes" : "NO");
            if (!per_pixel_same || !gather_same || !night_same || shaded == 0 || shaded == night.size())
                return false;
        }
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
