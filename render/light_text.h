// The light mode's texts: the help line, the light at a sample and the moment, as the
// window, its status line and its accessible object show them. Numbers as elsewhere (a
// point as decimal separator, no grouping); words from the text table in UiLanguage.
#pragma once

#include <string>

#include "terrain/civil_time.h"  // MomentText
#include "terrain/sun.h"
#include "terrain/sunlight.h"

// The colongitude with one decimal, in [0, 360): a value that rounds to 360 is "0.0".
std::wstring ColongitudeText(double colongitude);

// TXT_LIGHT_HELP: the moment, the colongitude, what the map's dark means (no direct
// sunlight) and the keys. The subsolar point is left to the sun mark on the map and to the
// accessible texts: the line must fit the 760 pixels of the smallest window.
std::wstring LightHelpText(UtcSeconds moment, const SunPosition& sun);

// How the Sun's elevation is written: with its sign always ("+12.3", "-0.4"), as the
// status line writes numbers, or for reading aloud, a minus sign (U+2212) only below zero
// and none on a value that rounds to zero ("12.3", "−0.4").
enum class SignStyle { Always, Spoken };

// TXT_SUN_AT_SAMPLE: "Sun +12.3°, lit", the elevation with one decimal.
std::wstring SunAtSampleText(const SampleSun& light, SignStyle style);

// TXT_ACC_SUN_MOMENT, for the map's accessible value: the moment, the colongitude and the
// subsolar point as PositionText writes positions.
std::wstring AccessibleMomentText(UtcSeconds moment, const SunPosition& sun);
