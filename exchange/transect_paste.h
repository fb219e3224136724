// A transect brought in as text: the program's own table, or the two end points written
// as four numbers.
#pragma once

#include <cstddef>

#include "terrain/geo_types.h"

// Only this many characters of a pasted text are looked at: a table of the longest
// profile is about a third of it. A longer text is refused.
constexpr std::size_t PASTE_TEXT_LIMIT = std::size_t{1} << 20;

// Why a text was not taken: each gets its own message in the status line.
enum class PasteRefusal {
    None,                   // taken
    NoText,                 // nothing on the clipboard that is text (or an empty one)
    ClipboardBusy,          // another program holds the clipboard
    TooLong,                // more than PASTE_TEXT_LIMIT characters
    NotATransect,           // not two points, two feature names or a moment
    LatitudeOutOfRange,     // a latitude outside -90 ... 90
    NoSuchMoment,           // a date or time that does not exist, or lies outside 1900-2100
    MomentForm,             // a date or time in a form other than the moment's (LooksLikeMoment)
    UnknownName,            // a feature name that no feature has
    LocalTimeNotConverted,  // a local date and time that the platform could not convert
};

struct PastedTransect {
    bool valid;
    GeoPoint a;
    GeoPoint b;
    PasteRefusal refusal;  // None when valid
    // For UnknownName: the unknown name, as code units [name_begin, name_begin + name_length)
    // of the text, blanks around it removed.
    std::size_t name_begin;
    std::size_t name_length;
};

// A transect read from the text.
constexpr PastedTransect Pasted(GeoPoint a, GeoPoint b)
{
    return {true, a, b, PasteRefusal::None, 0, 0};
}

// The text refused, for this reason.
constexpr PastedTransect Refused(PasteRefusal why)
{
    return {false, {0.0, 0.0}, {0.0, 0.0}, why, 0, 0};
}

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
//   tell which of each pair is the latitude, and a dash, en dash or em dash with a blank
//   on each side may stand between the two points; otherwise the order is longitude,
//   latitude and a letter must fit its place.
// Latitudes must lie within -90 ... 90 (LatitudeOutOfRange otherwise). Longitudes come back
// wrapped into [-180, 180), and neither coordinate is ever a negative zero. An empty text is
// NoText, a longer one than PASTE_TEXT_LIMIT TooLong, any other NotATransect.
PastedTransect ParseTransectText(const wchar_t* text, std::size_t length);
