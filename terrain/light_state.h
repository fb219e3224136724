// The light mode's state: whether it is on, the moment it shows and what follows from it.
// Off at every start; nothing of it is kept between runs.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/sun.h"
#include "terrain/sunlight.h"

// True while the window shows the Sun's light.
extern bool LightOn;
// False until light is first turned on in this run; the moment is then kept when it goes off.
extern bool LightMomentSet;
extern UtcSeconds LightMoment;
// SunAt(LightMoment), kept current with the moment.
extern SunPosition Sun;
// One entry per sample of Profile while light is on (empty otherwise, and while the profile
// is empty): computed once per change of the moment or of the transect, never per frame.
extern std::vector<SampleSun> ProfileSun;

// Turns light on at `now` the first time, at the kept moment later; or off.
void ToggleLight(UtcSeconds now);

// Sets the moment and turns light on (a pasted moment). False, and nothing changed, for a
// moment outside MOMENT_FIRST ... MOMENT_LAST.
bool SetLightMoment(UtcSeconds moment);

// Steps the moment by `seconds` while light is on. False, nothing changed, when light is off
// or the step would leave MOMENT_FIRST ... MOMENT_LAST.
bool StepLightMoment(std::int64_t seconds);

// Recomputes ProfileSun for the current Profile; called after every change of the transect.
void RefreshProfileSun();
