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
// semicolon, an en dash (U+2013) or hyphen with a blank (space or no-break space) on both
// sides, or "to" with a blank on both sides (in any case). Blanks and line breaks around
// each name are ignored. A and B are the two features' centres, longitudes wrapped into
// [-180, 180). Refused: an empty name, one name or three, a name the look-up does not
// know (a coordinate among them included), a text of more than PASTE_TEXT_LIMIT
// characters. The look-up runs only once the text has split into two names.
PastedTransect ParseNamedTransect(const wchar_t* text, std::size_t length, FeatureLookup lookup, const void* context);
