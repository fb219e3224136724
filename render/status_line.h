// The status line above the chart: the prompt for B, the transect's summary or the
// hovered sample.
#pragma once

#include <cstddef>

constexpr std::size_t STATUS_CAPACITY = 128;

// The status text for the current profile and HoverIndex: a shown message
// (render/status_message.h) while there is one, otherwise TXT_CHOOSE_B in the current
// language while the profile is empty, otherwise FMT_SUMMARY (no sample hovered) or
// FMT_HOVER formatted into buffer, which is then returned. While light is on (LightOn, with
// ProfileSun for the profile), a hovered sample's text goes on with its light:
// "  |  sunlit +12.3°" (TXT_STATUS_SUN_LIT, _SHADOW or _NIGHT).
const wchar_t* StatusLineText(wchar_t (&buffer)[STATUS_CAPACITY]);

constexpr std::size_t HELP_CAPACITY = 256;

// The help line below the chart: TXT_HELP in the current language while light is off;
// while it is on, LightHelpText of LightMoment and Sun, copied into buffer, which is then
// returned.
const wchar_t* HelpLineText(wchar_t (&buffer)[HELP_CAPACITY]);
