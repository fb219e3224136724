// The statistics of a pasted span, computed on worker threads, as many as the processor has
// cores. The workers read only their own copy of the profile and the grid's maxima, and
// write only their own job's results; they never touch a window. The last one to finish
// posts WM_SPAN_DONE, and the UI thread takes the results from there.
#pragma once

#include <windows.h>

#include "exchange/transect_paste.h"
#include "terrain/sun.h"

// Posted by the last worker of a job; wParam and lParam name the job.
constexpr UINT WM_SPAN_DONE = WM_APP + 35;
// The help line's progress while a job runs, at least every 250 ms.
constexpr UINT_PTR TIMER_SPAN_PROGRESS = 35;
constexpr UINT SPAN_PROGRESS_MS = 200;

// Sets the moment to start (light on) and starts the statistics of the span for every
// sample of the profile. PasteRefusal::None when started; SpanNoMemory or SpanNoThread, with
// nothing changed, when the memory or a thread could not be had. Both moments must make a
// span that CheckSpan takes.
PasteRefusal StartSpanStatistics(UtcSeconds start, UtcSeconds end);

// Escape: drops the statistics, running or shown. False when there were none.
bool DropSpanStatisticsKey();

// WM_SPAN_DONE and TIMER_SPAN_PROGRESS.
void OnSpanDone(WPARAM serial, LPARAM job);
void OnSpanProgressTimer();

// The window is going: every job is told to stop, and its threads are waited for.
void EndSpanStatistics();
