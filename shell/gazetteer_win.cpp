#include "shell/gazetteer_win.h"

#include "resources/resource_ids.h"
#include "terrain/load_dataset_win.h"

namespace {

Gazetteer Names;
bool NamesRead = false;

}  // namespace

const Gazetteer& PlaceNames()
{
    // Not at start-up: the window costs nothing more to open, and a damaged block only
    // ever takes the names away.
    if (!NamesRead) {
        NamesRead = true;
        OpenGazetteer(LoadResourceBlock(static_cast<std::uint16_t>(IDR_GAZETTEER)), Names);
    }
    return Names;
}

bool LookUpPlaceName(const void*, const wchar_t* name, std::size_t length, GeoPoint& centre)
{
    const Gazetteer& g = PlaceNames();
    const std::int32_t i = FindFeatureByName(g, name, length);
    if (i < 0)
        return false;
    centre = FeatureAt(g, static_cast<std::uint32_t>(i)).centre;
    return true;
}
