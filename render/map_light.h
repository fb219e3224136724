// The light that the map shows: for every cell of the elevation grid, whether the ray from its
// centre, at the cell's own elevation, reaches the Sun. Kept for one moment at a time, two bits
// a cell (4,147,200 bytes for the whole grid), so that panning and zooming compute only the
// cells newly in view and a frame with light costs no march at all.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/sun.h"

constexpr std::size_t CELL_LIGHT_BYTES =
    static_cast<std::size_t>(ELEVATION_COLUMNS) * static_cast<std::size_t>(ELEVATION_ROWS) / 4;

// What is known of a cell.
enum class CellLight : std::uint8_t { Unknown = 0, Lit = 1, Unlit = 2 };

// The cells in view whose light is not known yet, for one moment: every listed column of every
// listed row. Workers take rows from `next` until there are none or `stop` is set; each row's
// bytes are written by the one worker that took it, so any number of workers may share the work.
struct CellLightWork {
    std::vector<std::int32_t> rows;
    std::vector<std::int32_t> columns;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::size_t Cells() const { return rows.size() * columns.size(); }
};

// What the platform lends the map's light. Either may fail; the map is then drawn without light
// and tries again at its next rebuild.
struct CellLightPlatform {
    // CELL_LIGHT_BYTES zeroed bytes, kept while light is on; null when there are none.
    std::uint8_t* (*allocate)();
    void (*release)(std::uint8_t* bits);
    // Runs LightCellRows(work) to the end on workers of its own, the caller waiting for them;
    // false when it could not start them (the work is then unfinished). Null: the caller's
    // thread does the work itself.
    bool (*run)(CellLightWork& work);
};
extern CellLightPlatform CellLightHooks;

// How many workers a piece of work is worth on `processors` processors: 1 (the calling
// thread alone) for a few thousand cells, which a pan or a zoom mostly brings.
int CellLightWorkers(std::size_t cells, int processors);

// A worker: lights the rows it takes from work.next. Touches no window: any thread may run it.
void LightCellRows(CellLightWork& work);

// Makes the kept light that of Sun (the light mode's moment) on Terrain.elevation, dropping it
// when either changed; allocates the storage at first. False when there is none.
bool MatchCellLight();

// MatchCellLight, but that while the kept light is the current moment's it costs only the
// comparisons that tell so (for a lookup per pixel).
bool CellLightMatches();

// Gives the storage back (light is off: the next light allocates it again).
void ReleaseCellLight();

// The kept light, two bits a cell row by row (CellLight values, the lowest bits first); null
// while there is no storage. Written only by MatchCellLight, LightCellRows and MapCellUnlit.
extern std::uint8_t* CellLightBits;

// The kept light of cell (col, row); MatchCellLight must have returned true.
inline CellLight KnownCellLight(std::int32_t col, std::int32_t row)
{
    const std::size_t i =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(ELEVATION_COLUMNS) + static_cast<std::size_t>(col);
    return static_cast<CellLight>((CellLightBits[i >> 2] >> ((i & 3) * 2)) & 3u);
}

// Whether the map draws cell (col, row) as unlit at the current moment, computed and kept when
// not yet known. The one decision of a map pixel's light, whatever the projection that found
// the cell; MatchCellLight must have returned true.
bool MapCellUnlit(std::int32_t col, std::int32_t row);

// Lights every listed cell not yet known, on the platform's workers when there are many: the
// columns and rows of the cells in view, each list free of repeats. False, with the light of
// some of them still unknown, when the storage or the workers failed.
bool LightCellsInView(const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rows);

// Bytes the kept light holds (0 before the first light), for the memory figures.
std::size_t CellLightMemory();
