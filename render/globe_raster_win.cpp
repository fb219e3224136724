// The platform's part of the globe's rebuild: the threads that raster its rows while the
// rebuild waits for them.
#include <windows.h>

#include <algorithm>

#include "render/globe_raster.h"
#include "render/paint_win.h"

namespace {

constexpr int MOST = 8;

// A thread kept from one rebuild to the next: starting threads for every frame of a drag
// cost more than a small panel's rows. Woken by go with work set, it wakes the threads below
// it, takes rows until none is left and says so by done. Only the UI thread starts them; a
// rebuild's threads wake one another as a binary tree (thread i wakes 2i + 1 and 2i + 2 of
// the rebuild's count), since waking a thread costs its waker about as long as a few rows.
struct RowsThread {
    HANDLE go = nullptr;
    HANDLE done = nullptr;
    GlobeWork* work = nullptr;
    int count = 0;
};
RowsThread Pool[MOST - 1];
int PoolSize = 0;

void WakeBelow(int i, int count);

// A thread that cannot be woken takes no rows (the others take them); its waker wakes the
// threads below it and says that it is done.
void Wake(int i, int count)
{
    if (SetEvent(Pool[i].go))
        return;
    WakeBelow(i, count);
    SetEvent(Pool[i].done);
}

void WakeBelow(int i, int count)
{
    for (const int below : {2 * i + 1, 2 * i + 2})
        if (below < count)
            Wake(below, count);
}

DWORD WINAPI GlobeWorker(void* slot)
{
    RowsThread& t = *static_cast<RowsThread*>(slot);
    const int index = static_cast<int>(&t - Pool);
    // It waits for rows until the program ends; it touches no window.
    while (WaitForSingleObject(t.go, INFINITE) == WAIT_OBJECT_0) {
        WakeBelow(index, t.count);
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
    const int count = std::min(PoolSize, workers - 1);
    HANDLE done[MOST - 1] = {};
    for (int i = 0; i < count; ++i) {
        Pool[i].work = &work;
        Pool[i].count = count;
        done[i] = Pool[i].done;
    }
    if (count > 0)
        Wake(0, count);
    GlobeRows(work);
    if (count > 0)
        WaitForMultipleObjects(static_cast<DWORD>(count), done, TRUE, INFINITE);
}

}  // namespace

void InstallGlobeRasterPlatform()
{
    GlobeRasterHooks = {RunGlobeRows};
}
