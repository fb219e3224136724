// A transect brought in as the names of two features, such as "Copernicus – Tycho".
#pragma once

#include <cstddef>

#include "exchange/transect_paste.h"
#include "terrain/geo_types.h"

// A name longer than this is no feature's (the longest has 30 characters) and is refused
// without a look-up.
constexpr std::size_t PASTED_NAME_LIMIT = 100;

// Finds the feature whose name is the text (the name as pasted, blanks around it removed)
// and gives its centre; false when none has it. `context` is the caller's own.
using FeatureLookup = bool (*)(const void* context, const wchar_t* name, std::size_t length, GeoPoint& centre);

// Accepts exactly two names separated by one of: a line break (CR LF, LF or CR), a tab, a
// semicolon, a comma, an em dash (U+2014), an en dash (U+2013) or hyphen with a blank
// (space or no-break space) on both sides, or "to" with a blank on both sides (in any
// case). Blanks and line breaks around each name are ignored. A text of one piece with
// unspaced hyphens ("copernicus-tycho") is read when exactly one of its hyphens splits it
// into two known names and the whole is no name itself. A and B are the two features'
// centres, longitudes wrapped into [-180, 180).
// Refused: an empty name, one name or three, a piece that does not start with a letter (a
// coordinate among them), a text that two hyphens would split (NotATransect); a name the
// look-up does not know (UnknownName, the first such name given); a text of more than
// PASTE_TEXT_LIMIT characters (TooLong). The look-up runs only for pieces that start with
// a letter and are at most PASTED_NAME_LIMIT long.
PastedTransect ParseNamedTransect(const wchar_t* text, std::size_t length, FeatureLookup lookup, const void* context);

// What a paste reads from a text: the table or four numbers (ParseTransectText), or else two
// names (ParseNamedTransect). Refused, the reason is the more telling one: a text read as
// numbers with a latitude out of range, or one too long or empty, says so; otherwise the
// names' reason (an unknown name, or NotATransect).
PastedTransect ParsePastedTransect(const wchar_t* text, std::size_t length, FeatureLookup lookup, const void* context);
