/*
 * Keeps what follows from the light's moment besides the Sun's own state: the Earth, the span
 * statistics and a one-entry cache of the hovered sample's next change. RefreshLightOverTime
 * outdates the cache and drops the statistics before it recomputes the Earth, so it has to run
 * after LightOn, LightMoment or Profile has changed. Finished statistics come in through
 * ShowSpanStatistics and stay until DropSpanStatistics.
 */
#include "terrain/light_over_time_state.h"

#include <algorithm>
#include <utility>

#include "terrain/datasets.h"
#include "terrain/light_state.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"
#include "terrain/window_state.h"

EarthPosition Earth = {};
std::vector<SampleEarth> ProfileEarth;
void (*SpanDropRequest)() = nullptr;
SpanStatistics ShownSpan = {};
SpanProgress RunningSpan = {};

namespace {

// Counts the changes of the moment, the transect and the light, so that what was computed
// for the hovered sample is known to be stale.
std::uint32_t LightGeneration = 0;

struct HoverKey {
    std::uint32_t generation;
    std::int32_t index;
};
// Index -1 marks the cache as empty: HoveredNextChange returns before the comparison for a
// negative HoverIndex, so this key never matches.
HoverKey HoveredKey = {0, -1};
HoveredChange HoveredValue = {false, 0, false};

}  // namespace

const ElevationMaxima& LightMaxima()
{
    return GridMaxima(Terrain.elevation);
}

double LightMaxElevation()
{
    return DecodeElevation(LightMaxima().highest);
}

void RefreshLightOverTime()
{
    ++LightGeneration;
    HoveredKey = {0, -1};
    DropSpanStatistics();
    if (!LightOn || Profile.samples.empty()) {
        ProfileEarth.clear();
        // Without samples the Earth's position is still needed, as it depends on the moment alone.
        if (LightOn)
            Earth = EarthAt(LightMoment);
        return;
    }
    Earth = EarthAt(LightMoment);
    ComputeProfileEarth(Profile, Earth, LightMaxima(), LightMaxElevation(), ProfileEarth);
}

void ShowSpanStatistics(UtcSeconds start, UtcSeconds end, std::int64_t hours, std::vector<SampleSpanStats> samples)
{
    RunningSpan = {};
    // A count that differs from the current Profile means the results belong to other samples.
    // Refusing an empty vector also keeps the iterators of minmax_element dereferenceable below.
    if (samples.empty() || samples.size() != Profile.samples.size())
        return;
    ShownSpan.shown = true;
    ShownSpan.start = start;
    ShownSpan.end = end;
    ShownSpan.hours = hours;
    ShownSpan.samples = std::move(samples);
    const auto [lowest, highest] = std::minmax_element(
        ShownSpan.samples.begin(), ShownSpan.samples.end(),
        [](const SampleSpanStats& a, const SampleSpanStats& b) { return a.sunlit_percent < b.sunlit_percent; });
    ShownSpan.lowest_sunlit = lowest->sunlit_percent;
    ShownSpan.highest_sunlit = highest->sunlit_percent;
    AskForRepaint();
}

void DropSpanStatistics()
{
    // Read before the flags are cleared, since the repaint depends on what was there.
    const bool any = ShownSpan.shown || RunningSpan.running;
    if (SpanDropRequest != nullptr)
        SpanDropRequest();
    RunningSpan = {};
    ShownSpan.shown = false;
    ShownSpan.samples.clear();
    ShownSpan.samples.shrink_to_fit();
    if (any)
        AskForRepaint();
}

HoveredChange HoveredNextChange()
{
    if (!LightOn || HoverIndex < 0 || static_cast<std::size_t>(HoverIndex) >= Profile.samples.size())
        return {false, 0, false};
    if (HoveredKey.generation == LightGeneration && HoveredKey.index == HoverIndex)
        return HoveredValue;
    HoveredValue = {false, 0, false};
    HoveredValue.found =
        NextLightChange(Profile.samples[static_cast<std::size_t>(HoverIndex)], LightMoment, 1, LightMaxima(),
                        LightMaxElevation(), HoveredValue.moment, HoveredValue.becomes_lit);
    // Stored even when nothing was found, so a fruitless search is not repeated on each call.
    HoveredKey = {LightGeneration, HoverIndex};
    return HoveredValue;
}
