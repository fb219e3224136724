// The profile as a table of text for other programs (spreadsheets, plots, scripts): one
// header line, then one line per sample from A to B, fields separated by a tab, every
// line ended by CR LF, the last one too.
#pragma once

#include <string>

#include <vector>

#include "terrain/datasets.h"
#include "terrain/earth.h"
#include "terrain/geo_types.h"
#include "terrain/light_over_time.h"
#include "terrain/sunlight.h"

// The first line, without its line end. A paste recognises the table by it.
extern const wchar_t PROFILE_TABLE_HEADER[];
// The first line of the table copied while light is on: PROFILE_TABLE_HEADER and two more
// columns.
extern const wchar_t PROFILE_TABLE_LIGHT_HEADER[];
// The light's first line with the Earth's two columns, and that with a span's three.
extern const wchar_t PROFILE_TABLE_EARTH_HEADER[];
extern const wchar_t PROFILE_TABLE_SPAN_HEADER[];

// PROFILE_TABLE_HEADER and then, for sample i of n, its distance from A, length_km * i /
// (n - 1) (multiplied first, like the hover text; the last line exactly length_km) with 3
// decimals; lon and lat with 6; elevation_m with 1; then two slopes in degrees with 2
// decimals, both from Horn's gradient of the sample's own cell of the elevation grid
// (ElevationGradientAt): slope_deg along the path, atan(gradient . direction), positive
// uphill toward B, where the direction is the great circle's initial azimuth from this
// sample to the next (at the last sample, the back azimuth from it to the previous one,
// turned by 180 degrees); terrain_slope_deg the steepest slope, atan(|gradient|). Where the
// path has no direction (a step of no length, a sample exactly at a pole), slope_deg is
// there with nothing in it. Numbers come from FormatNumbers, so the text is the same on
// every platform and in every language; a number that rounds to zero is written without a
// minus sign. An empty profile gives an empty text.
//
// With sun (the light of every sample, one entry per sample), the header is
// PROFILE_TABLE_LIGHT_HEADER and every line ends with two more fields: sun_elevation_deg
// with 2 decimals (negative below the horizon) and sunlit, 1 for a lit sample and 0 for one
// in shadow or at night. Without it, or with a count that is not the samples', the six
// columns alone.
//
// With the light and earth (one entry per sample), the header is PROFILE_TABLE_EARTH_HEADER
// and after sunlit come earth_elevation_deg with 2 decimals and earth_in_view, 1 or 0; with
// span too (one entry per sample), PROFILE_TABLE_SPAN_HEADER and then sunlit_percent with 1
// decimal, longest_dark_h a whole number and earth_in_view_percent with 1 decimal.
std::wstring ProfileTableText(const ElevationProfile& profile, ByteSpan elevation,
                              const std::vector<SampleSun>* sun = nullptr,
                              const std::vector<SampleEarth>* earth = nullptr,
                              const std::vector<SampleSpanStats>* span = nullptr);
