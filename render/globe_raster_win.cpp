// The platform's part of the globe's rebuild: the threads that raster its rows while the
// rebuild waits for them.
#include <windows.h>

#include <algorithm>

#include "render/globe_raster.h"
#include "render/paint_win.h"

namespace {

constexpr int MOST = 8;

// A thread kept from one rebuild to the next: starting threads for every frame of a drag
// cost more than a small panel's rows. Woken by go with work set, it takes rows until none
// is left and says so by done. Only the UI thread starts them and hands them work.
struct RowsThread {
    HANDLE go = nullptr;
    HANDLE done = nullptr;
    GlobeWork* work = nullptr;
};
RowsThread Pool[MOST - 1];
int PoolSize = 0;

DWORD WINAPI GlobeWorker(void* slot)
{
    RowsThread& t = *static_cast<RowsThread*>(slot);
    // It waits for rows until the program ends; it touches no window.
    while (WaitForSingleObject(t.go, INFINITE) == WAIT_OBJECT_0) {
        GlobeRows(*t.work);
        SetEvent(t.done);
    }
    return 0;
}

// Another kept thread, false when one of its parts cannot be made (the rebuild then does
// with those it has).
bool AddRowsThread(RowsThread& t)
{
    t.go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    t.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // A small stack: a row's scratch is on the heap.
    const HANDLE thread =
        t.go != nullptr && t.done != nullptr
            ? CreateThread(nullptr, 64 * 1024, GlobeWorker, &t, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
            : nullptr;
    if (thread == nullptr) {
        for (HANDLE* h : {&t.go, &t.done}) {
            if (*h != nullptr)
                CloseHandle(*h);
            *h = nullptr;
        }
        return false;
    }
    // The thread runs on without its handle.
    CloseHandle(thread);
    return true;
}

// The UI thread works beside the kept threads it wakes, then waits for them: they touch no
// window and are done with the rows when they say so. A thread that cannot be started leaves
// its rows to the others and to the UI thread, so every row is drawn.
void RunGlobeRows(GlobeWork& work)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int workers =
        std::min(GlobeWorkers(GlobeWorkPixels(work), static_cast<int>(info.dwNumberOfProcessors)), MOST);
    while (PoolSize < workers - 1 && AddRowsThread(Pool[PoolSize]))
        ++PoolSize;
    HANDLE done[MOST - 1] = {};
    DWORD woken = 0;
    for (int i = 0; i < std::min(PoolSize, workers - 1); ++i) {
        Pool[i].work = &work;
        if (SetEvent(Pool[i].go))
            done[woken++] = Pool[i].done;
    }
    GlobeRows(work);
    if (woken > 0)
        WaitForMultipleObjects(woken, done, TRUE, INFINITE);
}

}  // namespace

void InstallGlobeRasterPlatform()
{
    GlobeRasterHooks = {RunGlobeRows};
}
