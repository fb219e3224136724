#include "render/map_light.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "terrain/light_state.h"
#include "terrain/sunlight.h"

namespace {

std::uint8_t* DefaultAllocate()
{
    return new (std::nothrow) std::uint8_t[CELL_LIGHT_BYTES]();
}

void DefaultRelease(std::uint8_t* bits)
{
    delete[] bits;
}

// The kept light, and the moment and grid it belongs to.
struct KeptLight {
    SunPosition sun = {};
    const std::uint8_t* grid = nullptr;
    std::size_t grid_size = 0;
    bool holds_any = false;
    // Counts the times the kept light was dropped or its storage replaced.
    std::uint64_t generation = 0;
    const ElevationMaxima* maxima = nullptr;
    double max_elevation_m = 0.0;
};
KeptLight Kept;

std::size_t CellIndex(std::int32_t col, std::int32_t row)
{
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(ELEVATION_COLUMNS) + static_cast<std::size_t>(col);
}

CellLight StateAt(std::size_t index)
{
    return static_cast<CellLight>((CellLightBits[index >> 2] >> ((index & 3) * 2)) & 3u);
}

void Keep(std::size_t index, CellLight light)
{
    std::uint8_t& byte = CellLightBits[index >> 2];
    const unsigned shift = static_cast<unsigned>(index & 3) * 2;
    byte = static_cast<std::uint8_t>((byte & ~(3u << shift)) | (static_cast<unsigned>(light) << shift));
}

// The light of a cell by the ray from its centre at its own elevation.
CellLight Compute(std::int32_t col, std::int32_t row)
{
    const double lon = -180.0 + (static_cast<double>(col) + 0.5) / 16.0;
    const double lat = 90.0 - (static_cast<double>(row) + 0.5) / 16.0;
    const std::size_t at = CellIndex(col, row) * 2;
    const double z =
        DecodeElevation(static_cast<std::uint16_t>(Kept.maxima->grid[at] | (Kept.maxima->grid[at + 1] << 8)));
    return PointLight(Sun, lon, lat, z, *Kept.maxima, Kept.max_elevation_m) == SampleLight::Lit ? CellLight::Lit
                                                                                                : CellLight::Unlit;
}

}  // namespace

std::uint8_t* CellLightBits = nullptr;

CellLightPlatform CellLightHooks = {DefaultAllocate, DefaultRelease, nullptr};

int CellLightWorkers(std::size_t cells, int processors)
{
    // A worker for every 4096 cells, up to 8 and the processors there are: below that the
    // threads' start costs more than they save.
    constexpr std::size_t CELLS_PER_WORKER = 4096;
    const std::size_t wanted = std::max<std::size_t>(1, cells / CELLS_PER_WORKER);
    return static_cast<int>(std::min<std::size_t>({wanted, 8, static_cast<std::size_t>(std::max(processors, 1))}));
}

void LightCellRows(CellLightWork& work)
{
    for (;;) {
        if (work.stop.load(std::memory_order_relaxed))
            return;
        const std::size_t i = work.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= work.rows.size())
            return;
        const std::int32_t row = work.rows[i];
        for (const std::int32_t col : work.columns) {
            const std::size_t index = CellIndex(col, row);
            if (StateAt(index) == CellLight::Unknown)
                Keep(index, Compute(col, row));
        }
    }
}

bool MatchCellLight()
{
    if (CellLightBits == nullptr) {
        CellLightBits = CellLightHooks.allocate();
        if (CellLightBits == nullptr)
            return false;
        Kept.holds_any = false;
        ++Kept.generation;
    }
    const ByteSpan grid = Terrain.elevation;
    Kept.maxima = &GridMaxima(grid);
    Kept.max_elevation_m = DecodeElevation(Kept.maxima->highest);
    if (Kept.sun.x != Sun.x || Kept.sun.y != Sun.y || Kept.sun.z != Sun.z || Kept.grid != grid.data() ||
        Kept.grid_size != grid.size()) {
        if (Kept.holds_any)
            std::memset(CellLightBits, 0, CELL_LIGHT_BYTES);
        ++Kept.generation;
        Kept.sun = Sun;
        Kept.grid = grid.data();
        Kept.grid_size = grid.size();
    }
    Kept.holds_any = true;
    return true;
}

bool CellLightMatches()
{
    if (CellLightBits != nullptr && Kept.holds_any && Kept.sun.x == Sun.x && Kept.sun.y == Sun.y &&
        Kept.sun.z == Sun.z && Kept.grid == Terrain.elevation.data() && Kept.grid_size == Terrain.elevation.size())
        return true;
    return MatchCellLight();
}

void ReleaseCellLight()
{
    if (CellLightBits == nullptr)
        return;
    CellLightHooks.release(CellLightBits);
    CellLightBits = nullptr;
    Kept.holds_any = false;
}

bool MapCellUnlit(std::int32_t col, std::int32_t row)
{
    const std::size_t index = CellIndex(col, row);
    CellLight light = StateAt(index);
    if (light == CellLight::Unknown) {
        light = Compute(col, row);
        Keep(index, light);
    }
    return light == CellLight::Unlit;
}

namespace {

// Lights the listed cells not yet known, on the platform's workers when there are many.
bool LightCells(const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rows)
{
    // Reused between rebuilds: the lists of a view are a few thousand numbers.
    static CellLightWork work;
    work.columns.clear();
    work.rows.clear();
    if (columns.empty())
        return true;
    for (const std::int32_t row : rows)
        for (const std::int32_t col : columns)
            if (StateAt(CellIndex(col, row)) == CellLight::Unknown) {
                work.rows.push_back(row);
                break;
            }
    if (work.rows.empty())
        return true;
    work.columns = columns;
    work.next.store(0);
    work.stop.store(false);
    if (CellLightHooks.run != nullptr && CellLightWorkers(work.Cells(), 64) > 1)
        return CellLightHooks.run(work);
    LightCellRows(work);
    return true;
}

// The view whose every cell was last lit, at the moment the kept light then held: a frame of a
// pan or a zoom need look only at the columns and rows it adds to it.
struct LitView {
    std::vector<std::int32_t> columns;
    std::vector<std::int32_t> rows;
    std::uint64_t generation = 0;
    bool valid = false;
};
LitView LastLit;

void Added(const std::vector<std::int32_t>& now, const std::vector<std::int32_t>& before,
           std::vector<std::int32_t>& out)
{
    out.clear();
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(out));
}

}  // namespace

bool LightCellsInView(const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rows)
{
    if (!MatchCellLight())
        return false;
    bool ok = true;
    if (LastLit.valid && LastLit.generation == Kept.generation) {
        // Known: every cell of the last view. Unknown can only be those of its new columns in
        // any row and of its new rows in any column.
        static std::vector<std::int32_t> new_columns, new_rows;
        Added(columns, LastLit.columns, new_columns);
        Added(rows, LastLit.rows, new_rows);
        ok = LightCells(new_columns, rows) && LightCells(columns, new_rows);
    } else {
        ok = LightCells(columns, rows);
    }
    LastLit.valid = ok;
    if (ok) {
        LastLit.columns = columns;
        LastLit.rows = rows;
        LastLit.generation = Kept.generation;
    }
    return ok;
}

std::size_t CellLightMemory()
{
    return CellLightBits == nullptr ? 0 : CELL_LIGHT_BYTES;
}
