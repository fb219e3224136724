// The IAU's names of lunar features (resource IDR_GAZETTEER): finding one by name, the one that holds
// a point, and those that a transect crosses.
//
// The block, little-endian (written by tools/data/marovik_data.py):
//   header, 16 bytes: "MGZ1", uint32 count, uint32 name_units, uint32 0
//   count records of 16 bytes: int32 lat, int32 lon, uint32 diameter, in hundredths of a
//     degree (north, east) and of a kilometre; uint32 name_start, in code units
//   name_units UTF-16 code units: the names one after the other, a record's running to the
//     next record's name_start (the last one's to name_units)
// Records are in strictly ascending order of their folded names (FoldFeatureName).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/geo_types.h"

// Features whose diameter is smaller than this are never named along a path.
constexpr double CROSSING_MIN_DIAMETER_KM = 5.0;

// A validated block with each feature's centre as a unit vector and its circle's angular
// radius, made once; empty (count 0) when the block was missing or malformed.
struct Gazetteer {
    ByteSpan block;
    std::uint32_t count = 0;
    std::vector<double> x, y, z;     // centres on the unit sphere
    std::vector<double> cos_radius;  // cos of half the diameter as an angle on the sphere
};

struct GazetteerFeature {
    std::wstring name;
    GeoPoint centre;
    double diameter_km;
};

// Where a path comes closest to the centre of a feature whose circle it enters.
struct PathCrossing {
    std::uint32_t feature;
    double distance_km;  // from A along the path
};

// Checks the whole block (sizes, offsets, ranges, order) and fills `out`; a block that fails
// any check leaves `out` empty and gives false. Nothing outside the block is ever read.
bool OpenGazetteer(ByteSpan block, Gazetteer& out);

// The name folded for matching, as names arrive from web pages and documents: combining
// marks (U+0300 ... U+036F) left out, so that a letter written with them folds like the
// composed one; U+2019, U+2018 and U+02BC as the apostrophe; blanks (space, no-break
// space, tab, CR, LF) around it removed and each run of them inside it one space; then A-Z
// and the Latin letters with diacritics of U+00C0 ... U+017F as their lower-case base
// letter, every other character as it is. The data tool folds by the same rule.
std::wstring FoldFeatureName(const wchar_t* text, std::size_t length);

// The feature whose folded name equals the folded text, or -1.
std::int32_t FindFeatureByName(const Gazetteer& g, const wchar_t* text, std::size_t length);

// Name, centre and diameter of feature i (i < count).
GazetteerFeature FeatureAt(const Gazetteer& g, std::uint32_t i);

// The smallest feature whose circle (its centre, half its diameter, on the lunar sphere)
// holds p, or -1. Of two of the same size, the first in the block.
std::int32_t FeatureHolding(const Gazetteer& g, GeoPoint p);

// The features of at least min_diameter_km whose circles the path from a to b enters: the
// great circle that SampleTransect follows, the shorter way (for antipodal ends the same
// circle it picks). Each with the distance from a of the path's point nearest its centre;
// largest first, of equal size in block order. `out` is replaced.
void FeaturesCrossed(const Gazetteer& g, GeoPoint a, GeoPoint b, double min_diameter_km,
                     std::vector<PathCrossing>& out);

// What to offer for a name that no feature has, up to `limit` features: first those whose
// folded names (as FindFeatureByName folds) are within MAX_SUGGESTION_EDITS of the folded
// text by edit distance (insertions, deletions and substitutions of code units); then
// those whose names share a word with it (pieces between blanks and hyphens), where the
// generic terms of the feature types (Mare, Mons, Rima ...), single letters and initials
// are no words; largest first within each, of the same size in block order. Empty for a
// text of fewer than MIN_SUGGESTION_LETTERS letters, whose near names are mere chance.
constexpr std::size_t MAX_SUGGESTIONS = 3;
constexpr std::size_t MAX_SUGGESTION_EDITS = 2;
constexpr std::size_t MIN_SUGGESTION_LETTERS = 4;
std::vector<std::uint32_t> SuggestFeatures(const Gazetteer& g, const wchar_t* text, std::size_t length,
                                           std::size_t limit = MAX_SUGGESTIONS);

// The edit distance between a and b, or max + 1 when it is larger than max.
std::size_t EditDistanceUpTo(const std::wstring& a, const std::wstring& b, std::size_t max);
