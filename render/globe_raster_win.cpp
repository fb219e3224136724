// The platform's part of the globe's rebuild: the threads that raster its rows while the
// rebuild waits for them.
#include <windows.h>

#include <algorithm>

#include "render/globe_raster.h"
#include "render/paint_win.h"

namespace {

DWORD WINAPI GlobeWorker(void* work)
{
    GlobeRows(*static_cast<GlobeWork*>(work));
    return 0;
}

// The UI thread works beside the threads it starts, then waits for them: they touch no
// window and end with the rows. A thread that cannot be started leaves its rows to the
// others and to the UI thread, so every row is drawn.
void RunGlobeRows(GlobeWork& work)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    constexpr int MOST = 8;
    const int workers =
        std::min(GlobeWorkers(GlobeWorkPixels(work), static_cast<int>(info.dwNumberOfProcessors)), MOST);
    HANDLE threads[MOST] = {};
    DWORD started = 0;
    for (int i = 1; i < workers; ++i) {
        // A small stack: a row's scratch is on the heap.
        const HANDLE t =
            CreateThread(nullptr, 64 * 1024, GlobeWorker, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (t == nullptr)
            break;
        threads[started++] = t;
    }
    GlobeRows(work);
    if (started > 0)
        WaitForMultipleObjects(started, threads, TRUE, INFINITE);
    for (DWORD i = 0; i < started; ++i)
        CloseHandle(threads[i]);
}

}  // namespace

void InstallGlobeRasterPlatform()
{
    GlobeRasterHooks = {RunGlobeRows};
}
