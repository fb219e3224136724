// The platform's part of the map's light: its storage, and the threads that light a view's
// cells while the raster rebuild waits for them.
#include <windows.h>

#include <algorithm>

#include "render/map_light.h"
#include "render/paint_win.h"

namespace {

std::uint8_t* AllocateCellLight()
{
    // Zeroed pages, every cell unknown.
    return static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, CELL_LIGHT_BYTES, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

void ReleaseCellLight(std::uint8_t* bits)
{
    VirtualFree(bits, 0, MEM_RELEASE);
}

DWORD WINAPI CellLightWorker(void* work)
{
    LightCellRows(*static_cast<CellLightWork*>(work));
    return 0;
}

// The UI thread works beside the threads it starts, then waits for them: they touch no
// window and end with the work. A thread that cannot be started stops the others; the work is
// then unfinished and the map is drawn without light.
bool RunCellLight(CellLightWork& work)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    constexpr int MOST = 8;
    const int workers = std::min(CellLightWorkers(work.Cells(), static_cast<int>(info.dwNumberOfProcessors)), MOST);
    HANDLE threads[MOST] = {};
    DWORD started = 0;
    bool all = true;
    for (int i = 1; i < workers; ++i) {
        // A small stack: the march keeps a few numbers.
        const HANDLE t =
            CreateThread(nullptr, 64 * 1024, CellLightWorker, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (t == nullptr) {
            work.stop.store(true);
            all = false;
            break;
        }
        threads[started++] = t;
    }
    if (all)
        LightCellRows(work);
    if (started > 0)
        WaitForMultipleObjects(started, threads, TRUE, INFINITE);
    for (DWORD i = 0; i < started; ++i)
        CloseHandle(threads[i]);
    return all;
}

}  // namespace

void InstallMapLightPlatform()
{
    CellLightHooks = {AllocateCellLight, ReleaseCellLight, RunCellLight};
}
