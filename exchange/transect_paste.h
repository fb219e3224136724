// A transect brought in as text: the program's own table, or the two end points written
// as four numbers.
#pragma once

#include <cstddef>

#include "terrain/geo_types.h"

// Only this many characters of a pasted text are looked at: a table of the longest
// profile is about a third of it. A longer text is refused.
constexpr std::size_t PASTE_TEXT_LIMIT = std::size_t{1} << 20;

struct PastedTransect {
    bool valid;
    GeoPoint a;
    GeoPoint b;
};

// Accepts, and nothing else:
// - the profile table (its header line, then data lines of six tab-separated fields, CR LF
//   or LF line ends, empty lines only at the end): A from the first data line's longitude
//   and latitude, B from the last's; the same for the table copied while light is on
//   (PROFILE_TABLE_LIGHT_HEADER, eight fields, the last one 0 or 1);
// - four numbers, longitude A, latitude A, longitude B, latitude B, separated by any mix of
//   spaces, no-break spaces, tabs, commas, semicolons and line breaks. A number is an
//   optional sign (+, - or the minus sign U+2212), digits with an optional fraction after
//   a point (".5" and "5." too), no exponent, finite as a double (one too small for any
//   double but zero is zero). It may be followed by a degree sign, and then by minutes
//   with a prime (U+2032 or ') and after them by seconds with a double prime (U+2033 or
//   "), each below 60, only the last part with a fraction: d + m / 60 + s / 3600 degrees,
//   the sign negating it all. Then may come a hemisphere letter (E, W, N or S in either
//   case; W and S negate). Blanks are allowed between all these parts; a letter ends the
//   item. A signed number carries no letter. When all four carry a letter, the letters
//   tell which of each pair is the latitude; otherwise the order is longitude, latitude
//   and a letter must fit its place.
// Latitudes must lie within -90 ... 90. Longitudes come back wrapped into [-180, 180), and
// neither coordinate is ever a negative zero.
PastedTransect ParseTransectText(const wchar_t* text, std::size_t length);
