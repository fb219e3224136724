// The light mode's texts: the help line, the light at a sample and the moment, as the
// window, its status line and its accessible object show them. Numbers as elsewhere (a
// point as decimal separator, no grouping); words from the text table in UiLanguage.
#pragma once

#include <string>

#include "terrain/civil_time.h"  // MomentText
#include "terrain/light_over_time_state.h"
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

// TXT_EARTH_AT_SAMPLE: "Earth +57.3°, in view", the elevation with one decimal.
std::wstring EarthAtSampleText(const SampleEarth& earth, SignStyle style);

// TXT_HOVER_LIGHT_HELP: the hovered sample's Earth, its next change of light ("sunrise
// 2026-12-21 16:12 UTC", "sunset ...", or none within 30 days) and the keys.
std::wstring HoverLightHelpText(const SampleEarth& earth, const HoveredChange& change);

// A count of hours with its thousands grouped as the UI language writes them: "8,760",
// "8.760", "8 760" (a narrow no-break space).
std::wstring GroupedCount(std::int64_t count);

// TXT_SPAN_PROGRESS: "Sunlight over 8,760 h: 42 %".
std::wstring SpanProgressText(std::int64_t hours, int percent);

// TXT_SPAN_HELP: the span's moments, its hours and the range of sunlit_percent.
std::wstring SpanHelpText(const SpanStatistics& span);

// TXT_ACC_SPAN, for the chart's accessible summary: SpanHelpText's values without the key, the
// hours without grouping, as the accessible texts write numbers.
std::wstring AccessibleSpanText(const SpanStatistics& span);

// TXT_SPAN_AT_SAMPLE: a sample's three values, the percentages with one decimal.
std::wstring SpanAtSampleText(const SampleSpanStats& stats);
