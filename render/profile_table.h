// The profile as a table of text for other programs (spreadsheets, plots, scripts): one
// header line, then one line per sample from A to B, fields separated by a tab, every
// line ended by CR LF, the last one too.
#pragma once

#include <string>

#include "terrain/geo_types.h"

// "distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg" and then, for sample i
// of n, its distance from A, length_km * i / (n - 1) (multiplied first, like the hover
// text) with 3 decimals; lon and lat with 6; elevation_m with 1; and the slope from the
// previous sample in degrees, atan2(rise in m, run in m), with 2 decimals, positive where
// the path climbs toward B. The first sample has no previous one, and a step of no length
// (a path from a point to itself) has no slope: the field is there, with nothing in it.
// Numbers come from FormatNumbers, so the text is the same on every platform and in every
// language; a number that rounds to zero is written without a minus sign. An empty
// profile gives an empty text.
std::wstring ProfileTableText(const ElevationProfile& profile);
