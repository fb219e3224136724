// The sentences that the window's accessible objects give a screen reader: the map's value
// (the view and the points), the chart's value (the transect's summary or the hovered
// sample) and the positions in them. Numbers as on the status line and in the copied
// table (a point as decimal separator, no digit grouping, the same decimals); the words
// from the text table in the current UiLanguage.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "render/text_pieces.h"
#include "terrain/gazetteer.h"
#include "terrain/geo_types.h"
#include "terrain/map_view.h"
#include "terrain/light_over_time.h"
#include "terrain/light_over_time_state.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"

// The place for a position, as PositionText takes it: TXT_ACC_IN_PLACE with the name of the
// smallest feature of g whose circle holds p ("in Mare Nubium"); empty when none holds it,
// and always with an empty gazetteer.
std::wstring PlacePhrase(const Gazetteer& g, GeoPoint p);

// A whole number of metres: a minus sign (U+2212) before a value below zero, none before
// zero or above; a value that rounds to zero is "0".
std::wstring MetresText(double metres);

// Names of places for the positions of the map's value; null ones are left out.
struct MapPlaceNames {
    const wchar_t* centre = nullptr;
    const wchar_t* a = nullptr;
    const wchar_t* b = nullptr;
};

// "Centre 0.00° N 0.00° E, zoom 1×; point A 7.00° N 18.00° W; point B 4.00° N 9.00° E"
// (while the globe is on, "Globe view centred on 0.00° N 0.00° E, zoom 1×; …"),
// point B only when b is given (placed). The zoom with up to 2 decimals, trailing zeros
// left out.
//
// While light is on (light given), the moment, the colongitude and the subsolar point follow
// (AccessibleMomentText): "…; Sun 2026-12-18 12:00 UTC, colongitude 22.1°, subsolar point …".
struct MapLight {
    UtcSeconds moment;
    SunPosition sun;
    // The sub-Earth point, "; sub-Earth point 1.20° S 3.40° W" after the Sun's, when known.
    bool earth_known = false;
    GeoPoint sub_earth = {0.0, 0.0};
};
std::wstring MapValueText(const MapView& view, GeoPoint a, const GeoPoint* b, const MapPlaceNames& places = {},
                          const MapLight* light = nullptr);

// The chart's value for a profile and a hovered index: TXT_CLICK_TO_FINISH while the
// profile is empty; without a hover (a negative index) the length and the lowest and
// highest elevation; with one the sample as a sentence, "Sample 312 of 867: 411.2 km from
// A, elevation −823 m, 5.60° S 5.10° W", numbered from 1, its distance from A computed as
// the status line does (length_km * index / (n - 1)). place, when given, names the
// hovered sample's place (see PositionText). An index past the last sample counts as none.
// Without a hover, the places of A and B, when given, follow the summary as the points of
// the map's value name them: "…; point A in Copernicus; point B in Tycho".
struct EndPlaceNames {
    const wchar_t* a = nullptr;
    const wchar_t* b = nullptr;
};
// While light is on, sample_light (the hovered sample's light, when given) follows the
// sample's sentence: "…, 5.60° S 5.10° W; Sun 12.3°, lit" (SunAtSampleText, spoken).
// With sample_earth the Earth there follows ("; Earth 57.3°, in view", EarthAtSampleText,
// spoken), and with sample_span a span's three values ("; sunlit 42.5 %, ..."). Without a
// hover, span (the shown statistics, when given) follows the summary and its places
// (AccessibleSpanText).
std::wstring ChartValueText(const ElevationProfile& profile, std::int32_t hover_index, const wchar_t* place = nullptr,
                            const EndPlaceNames& ends = {}, const SampleSun* sample_light = nullptr,
                            const SampleEarth* sample_earth = nullptr, const SampleSpanStats* sample_span = nullptr,
                            const SpanStatistics* span = nullptr);
