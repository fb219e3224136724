// What the window shows of the Earth and of the light over time while light is on: the
// Earth's position and its light at every sample, the hovered sample's next change of light,
// and the statistics of a pasted span. Platform-free: the threads that compute the
// statistics are the shell's, which hands their results here.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/earth.h"
#include "terrain/light_over_time.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"

// EarthAt(LightMoment), and the Earth at every sample of Profile, kept with the Sun's light:
// one entry per sample while light is on, empty otherwise.
extern EarthPosition Earth;
extern std::vector<SampleEarth> ProfileEarth;

// The grid's maxima that every march of the light over time reads (built at the first call),
// and the grid's highest elevation.
const ElevationMaxima& LightMaxima();
double LightMaxElevation();

// Recomputes Earth and ProfileEarth; called where ProfileSun is recomputed. Then the moment,
// the transect or the light has changed: the statistics of a span are dropped (and a running
// computation is told to stop, through SpanDropRequest).
void RefreshLightOverTime();

// The shell's: stops a running computation of the statistics, keeping none of it.
extern void (*SpanDropRequest)();

// The statistics of a span, once computed for every sample of Profile.
struct SpanStatistics {
    bool shown;
    UtcSeconds start;
    UtcSeconds end;
    std::int64_t hours;
    std::vector<SampleSpanStats> samples;  // one entry per sample
    double lowest_sunlit;                  // the range of sunlit_percent over the samples
    double highest_sunlit;
};
extern SpanStatistics ShownSpan;

// A computation under way: the span's hours and the share done, for the help line.
struct SpanProgress {
    bool running;
    std::int64_t hours;
    int percent;  // 0 ... 100
};
extern SpanProgress RunningSpan;

// Takes the results of a finished computation (one per sample of the current Profile).
void ShowSpanStatistics(UtcSeconds start, UtcSeconds end, std::int64_t hours, std::vector<SampleSpanStats> samples);
// Drops the shown statistics (and the running one's progress); a repaint when any was there.
void DropSpanStatistics();

// The hovered sample's next change of light after LightMoment, forward, and its Earth:
// computed again only when the hovered sample, the moment or the transect changes.
struct HoveredChange {
    bool found;
    UtcSeconds moment;
    bool becomes_lit;
};
HoveredChange HoveredNextChange();
