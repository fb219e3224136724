/*
 * Holds the light mode's switch and moment, and derives the Sun's position and its light at the
 * samples from them. Turning light on, setting a moment and stepping it all go through ShowMoment.
 * Range checks come before that call: ToggleLight clamps the time it is given, while
 * SetLightMoment and StepLightMoment refuse a moment out of range.
 */
#include "terrain/light_state.h"

#include "terrain/datasets.h"
#include "terrain/transect.h"
#include "terrain/window_state.h"

bool LightOn = false;
bool LightMomentSet = false;
UtcSeconds LightMoment = 0;
SunPosition Sun = {};
std::vector<SampleSun> ProfileSun;

namespace {

void ShowMoment(UtcSeconds moment)
{
    LightMoment = moment;
    LightMomentSet = true;
    Sun = SunAt(moment);
    LightOn = true;
    MapDirty = true;
    // Has to follow the assignments to Sun and LightOn: it reads both, and would clear ProfileSun
    // while LightOn is still false.
    RefreshProfileSun();
    AskForRepaint();
}

}  // namespace

void RefreshProfileSun()
{
    if (!LightOn || Profile.samples.empty()) {
        ProfileSun.clear();
        return;
    }
    const ElevationMaxima& maxima = GridMaxima(Terrain.elevation);
    ComputeProfileSun(Profile, Sun, maxima, DecodeElevation(maxima.highest), ProfileSun);
}

void ToggleLight(UtcSeconds now)
{
    if (LightOn) {
        LightOn = false;
        ProfileSun.clear();
        MapDirty = true;
        AskForRepaint();
        return;
    }
    if (!LightMomentSet) {
        ShowMoment(ClampToRange(now));
    } else {
        ShowMoment(LightMoment);
    }
}

bool SetLightMoment(UtcSeconds moment)
{
    if (!MomentInRange(moment))
        return false;
    ShowMoment(moment);
    return true;
}

bool StepLightMoment(std::int64_t seconds)
{
    if (!LightOn)
        return false;
    const UtcSeconds next = LightMoment + seconds;
    if (!MomentInRange(next))
        return false;
    ShowMoment(next);
    return true;
}
