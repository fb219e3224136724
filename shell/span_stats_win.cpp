#include "shell/span_stats_win.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "exchange/span_paste.h"
#include "shell/app_state.h"
#include "terrain/light_over_time_state.h"
#include "terrain/light_state.h"
#include "terrain/transect.h"

namespace {

// The most worker threads of one job; more cores than this share them.
constexpr DWORD MOST_THREADS = 64;
// Hours of the Sun's and the Earth's positions that a worker takes at a time.
constexpr std::int64_t MOMENT_ITEM_HOURS = 256;

struct SpanJob {
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};       // sample-hours computed
    std::atomic<std::size_t> next{0};        // the first sample of the next work item
    std::atomic<DWORD> working{0};           // workers not yet finished
    std::atomic<std::int64_t> next_hour{0};  // the first hour of the next item of moments
    std::atomic<DWORD> placing{0};           // workers still computing the moments
    ElevationProfile profile;                // the workers' own copy
    SpanMoments moments;                     // sized on the UI thread, filled by the workers
    UtcSeconds start = 0;
    UtcSeconds end = 0;
    std::int64_t hours = 0;
    std::size_t chunk = 1;               // samples per work item
    SampleSpanStats* results = nullptr;  // one per sample, VirtualAlloc'd
    const ElevationMaxima* maxima = nullptr;
    double max_m = 0.0;
    HWND window = nullptr;
    WPARAM serial = 0;  // told apart from a later job at the same address
    HANDLE threads[MOST_THREADS] = {};
    DWORD thread_count = 0;
};

// The job whose results will be shown, and the jobs told to stop whose workers may still be
// finishing their work item.
SpanJob* Current = nullptr;
std::vector<SpanJob*> Stopping;
WPARAM LastSerial = 0;

// The Sun's and the Earth's positions at every hour, as PrepareSpan computes them, here
// shared among the workers: on one thread a long span's would hold its start for seconds.
void PlaceMoments(SpanJob& job)
{
    for (;;) {
        if (job.cancel.load(std::memory_order_relaxed))
            break;
        const std::int64_t first = job.next_hour.fetch_add(MOMENT_ITEM_HOURS);
        if (first >= job.hours)
            break;
        PlaceSpanMoments(job.moments, first, std::min(job.hours, first + MOMENT_ITEM_HOURS));
    }
    job.placing.fetch_sub(1);
    // Every worker's items of moments are done before any sample is counted.
    while (job.placing.load() != 0 && !job.cancel.load(std::memory_order_relaxed))
        Sleep(1);
}

DWORD WINAPI SpanWorker(void* parameter)
{
    SpanJob& job = *static_cast<SpanJob*>(parameter);
    const std::size_t count = job.profile.samples.size();
    PlaceMoments(job);
    for (;;) {
        if (job.cancel.load(std::memory_order_relaxed))
            break;
        const std::size_t first = job.next.fetch_add(job.chunk);
        if (first >= count)
            break;
        const std::size_t end = std::min(count, first + job.chunk);
        ComputeSpanStats(job.profile, job.moments, first, end, *job.maxima, job.max_m, job.cancel, job.done,
                         job.results);
    }
    // The last one tells the UI thread; the window is only posted to, never touched. Should
    // the post fail, the progress timer sees the job finished.
    if (job.working.fetch_sub(1) == 1)
        PostMessageW(job.window, WM_SPAN_DONE, job.serial, reinterpret_cast<LPARAM>(parameter));
    return 0;
}

// Waits for the job's workers (each has returned or is returning) and frees it.
void FreeJob(SpanJob* job)
{
    for (DWORD i = 0; i < job->thread_count; ++i) {
        WaitForSingleObject(job->threads[i], INFINITE);
        CloseHandle(job->threads[i]);
    }
    if (job->results != nullptr)
        VirtualFree(job->results, 0, MEM_RELEASE);
    delete job;
}

void StopTimerWhenIdle()
{
    if (Current == nullptr && Stopping.empty())
        KillTimer(MainWindow, TIMER_SPAN_PROGRESS);
}

// SpanDropRequest: the moment, the transect or the light changed, or Escape.
void StopCurrent()
{
    if (Current == nullptr)
        return;
    Current->cancel.store(true);
    // A place in the list is reserved before the job is started, so this cannot fail.
    Stopping.push_back(Current);
    Current = nullptr;
}

DWORD CoreCount()
{
    const DWORD cores = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return cores == 0 ? 1 : std::min(cores, MOST_THREADS);
}

// The job's results to the shown statistics, on the UI thread.
void ShowResults(SpanJob* job)
{
    std::vector<SampleSpanStats> samples;
    try {
        samples.assign(job->results, job->results + job->profile.samples.size());
    } catch (const std::bad_alloc&) {
        RunningSpan = {};
        AskForRepaint();
        return;
    }
    ShowSpanStatistics(job->start, job->end, job->hours, std::move(samples));
}

// A finished job (its workers all past their last item): shown when it is the current one
// and complete, freed in any case.
void FinishJob(SpanJob* job, WPARAM serial)
{
    if (job == Current && job->serial == serial) {
        Current = nullptr;
        if (!job->cancel.load())
            ShowResults(job);
    } else {
        const auto at = std::find(Stopping.begin(), Stopping.end(), job);
        if (at == Stopping.end() || (*at)->serial != serial)
            return;  // already freed: the timer saw it first
        Stopping.erase(at);
    }
    FreeJob(job);
    StopTimerWhenIdle();
}

}  // namespace

PasteRefusal StartSpanStatistics(UtcSeconds start, UtcSeconds end)
{
    SpanDropRequest = StopCurrent;
    if (Profile.samples.empty()) {
        // Between the picks there are no samples to count: the moment alone is shown.
        SetLightMoment(start);
        return PasteRefusal::None;
    }
    SpanJob* job = new (std::nothrow) SpanJob;
    if (job == nullptr)
        return PasteRefusal::SpanNoMemory;
    const std::size_t count = Profile.samples.size();
    const std::int64_t hours = SpanHours(start, end);
    try {
        job->profile = Profile;
        SizeSpan(start, hours, job->moments);
        Stopping.reserve(Stopping.size() + 1 + (Current != nullptr ? 1 : 0));
    } catch (const std::bad_alloc&) {
        delete job;
        return PasteRefusal::SpanNoMemory;
    }
    job->results = static_cast<SampleSpanStats*>(
        VirtualAlloc(nullptr, count * sizeof(SampleSpanStats), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (job->results == nullptr) {
        FreeJob(job);
        return PasteRefusal::SpanNoMemory;
    }
    job->start = start;
    job->end = end;
    job->hours = hours;
    job->maxima = &LightMaxima();
    job->max_m = LightMaxElevation();
    job->window = MainWindow;
    job->serial = ++LastSerial;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(CoreCount(), count));
    // Items small enough that the cores finish together, large enough to cost nothing.
    job->chunk = std::min<std::size_t>(SPAN_ITEM_SAMPLES,
                                       std::max<std::size_t>(1, count / (static_cast<std::size_t>(wanted) * 4)));
    job->working.store(wanted);
    job->placing.store(wanted);
    for (DWORD i = 0; i < wanted; ++i) {
        const HANDLE thread = CreateThread(nullptr, 0, SpanWorker, job, CREATE_SUSPENDED, nullptr);
        if (thread == nullptr) {
            // The created ones run to their end at once; nothing else has changed.
            job->cancel.store(true);
            job->working.store(MOST_THREADS + 1);  // none of them posts
            for (DWORD k = 0; k < job->thread_count; ++k)
                ResumeThread(job->threads[k]);
            FreeJob(job);
            return PasteRefusal::SpanNoThread;
        }
        // Below the UI thread, so that the window keeps its pace while every core counts.
        SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
        job->threads[job->thread_count++] = thread;
    }
    // The moment first: its change drops whatever statistics were there before.
    SetLightMoment(start);
    Current = job;
    RunningSpan = {true, job->hours, 0};
    SetTimer(MainWindow, TIMER_SPAN_PROGRESS, SPAN_PROGRESS_MS, nullptr);
    for (DWORD i = 0; i < job->thread_count; ++i)
        ResumeThread(job->threads[i]);
    AskForRepaint();
    return PasteRefusal::None;
}

bool DropSpanStatisticsKey()
{
    if (!RunningSpan.running && !ShownSpan.shown)
        return false;
    DropSpanStatistics();
    return true;
}

void OnSpanDone(WPARAM serial, LPARAM job)
{
    FinishJob(reinterpret_cast<SpanJob*>(job), serial);
}

void OnSpanProgressTimer()
{
    // Jobs told to stop whose workers are done; the current one's progress, or its end.
    for (std::size_t i = Stopping.size(); i-- > 0;) {
        if (Stopping[i]->working.load() == 0)
            FinishJob(Stopping[i], Stopping[i]->serial);
    }
    if (Current == nullptr) {
        StopTimerWhenIdle();
        return;
    }
    if (Current->working.load() == 0) {
        FinishJob(Current, Current->serial);
        return;
    }
    const std::int64_t total = Current->hours * static_cast<std::int64_t>(Current->profile.samples.size());
    const int percent = static_cast<int>(std::min<std::int64_t>(99, Current->done.load() * 100 / total));
    if (percent != RunningSpan.percent || !RunningSpan.running) {
        RunningSpan = {true, Current->hours, percent};
        AskForRepaint();
    }
}

void EndSpanStatistics()
{
    StopCurrent();
    for (SpanJob* job : Stopping)
        FreeJob(job);
    Stopping.clear();
    KillTimer(MainWindow, TIMER_SPAN_PROGRESS);
}
