// The pieces that the window's texts are made of, below the texts that use them (the
// accessible values, the light mode's texts, a refused paste's message): the text table's
// templates filled in and positions with hemisphere letters. Words from the text table in
// the current UiLanguage.
#pragma once

#include <span>
#include <string>

#include "terrain/geo_types.h"

// A position as latitude and longitude, each with 2 decimals, a degree sign and its
// hemisphere's letter (TXT_ACC_HEMISPHERES), for example "5.60° S 5.10° W". The letter
// goes by the rounded value, so nothing reads as a negative or a southern zero: a value
// that rounds to 0.00 is north or east.
//
// A place's name for the position, when given (neither null nor empty), follows after a
// comma and a space, as the caller wrote it (already localized, with its preposition):
// "5.60° S 5.10° W, in Mare Nubium".
std::wstring PositionText(GeoPoint p, const wchar_t* place = nullptr);

// PositionText's form with the given number of decimals and no place: "1.5° N 67.9° E".
std::wstring LatLonText(GeoPoint p, int decimals);

// A template of the text table with its "{0}" ... "{9}" replaced by the pieces; a
// placeholder without a piece, and any other text, stays as written.
std::wstring FillTemplate(const wchar_t* pattern, std::span<const std::wstring> pieces);
