// The feature names carried as resource 103, read only when something first needs them.
#pragma once

#include <cstddef>

#include "terrain/gazetteer.h"

// The checked names, read from the resource at the first call and kept; an empty gazetteer
// (count 0) when the resource is missing or malformed, which turns the name features off
// and nothing else.
const Gazetteer& PlaceNames();

// The centre of the feature of that name in PlaceNames(): the look-up that a paste by name
// is given (ParseNamedTransect). The context is unused.
bool LookUpPlaceName(const void* context, const wchar_t* name, std::size_t length, GeoPoint& centre);
